/*
 * Turns a wallpaper page's file address into a virtual https origin and answers requests on it
 * from that one folder. SiteForFileUrl derives the Site, a host name hashed from the folder plus
 * the folder itself, and Serve then needs that Site for each request. Serve checks the host, maps
 * the path to a file, opens it and confirms through the open handles that it lies in the folder.
 * The Answer carries small bodies and ranges in memory; a larger whole file goes along as an open
 * handle for ReadBodyAsBase64 to read later. FulfilParams packs an Answer into the JSON that
 * completes the paused request.
 */
#include "FileServer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "Base64.h"
#include "base/FileBytes.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "base/Text.h"

namespace lvb {

// The top-level name "invalid" is reserved and never resolves in public DNS, so a virtual host
// cannot collide with a real one.
const char kVirtualDomain[] = ".lumivane.invalid";

namespace {

std::string Hex(unsigned value) {
    // %08x pads to eight lower-case digits. Lower case matters because PathOnSite lowers only the
    // address's host before comparing it with site.host.
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // of UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The engine's own page for a wallpaper whose file is missing.
const char kNotFoundPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
    "<body style=\"margin:0;height:100vh;background:#1e2a38;color:#d8e0ea;font:24px sans-serif;"
    "display:flex;align-items:center;justify-content:center\">"
    "\xe6\x89\xbe\xe4\xb8\x8d\xe5\x88\xb0\xe9\xa1\xb5\xe9\x9d\xa2 (404)</body></html>";

// CON, NUL, COM1... name devices in every folder, whatever follows a dot.
bool IsDeviceName(const std::string& segment) {
    // Only the part before the first dot counts, and trailing spaces are dropped: "NUL.txt" gives
    // "nul" and "com1 .log" gives "com1", both refused.
    std::string stem = Lower(segment.substr(0, segment.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* device : devices)
        if (stem == device) return true;
    return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) && stem[3] >= '0' &&
           stem[3] <= '9';
}

// The path part of an address on the site's host, or false when it is not one.
bool PathOnSite(const Site& site, const std::string& url, std::string& path) {
    // The text between "://" and the next slash must equal site.host exactly, so an address with a
    // port or user name does not match. The scheme is compared case-sensitively, the host is not.
    size_t hostStart = url.find("://");
    if (hostStart == std::string::npos || site.host.empty()) return false;
    hostStart += 3;
    size_t pathStart = url.find('/', hostStart);
    std::string host = Lower(url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart));
    if (url.rfind("https://", 0) != 0 || host != site.host) return false;
    path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    // The query and fragment are cut while the path is still escaped, so a "%3F" in a file name
    // does not end the path.
    path = path.substr(0, path.find_first_of("?#"));
    return true;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Decoding is a single pass: "%2541" becomes "%41" and is not decoded again. Decoding a
        // second time elsewhere would undo the checks FileForPath makes on the decoded text.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string PercentEncodePath(std::string_view utf8) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, not characters, so a non-ASCII letter becomes one escape for each of its
    // UTF-8 bytes. The unsigned type keeps c >> 4 within the 16 digits.
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

const char* ContentType(std::wstring_view path) {
    // A dot in a folder name is harmless: "a.b\file" yields the extension "b\file", which matches
    // no entry and falls to the generic type.
    size_t dot = path.find_last_of(L'.');
    std::wstring ext = Lower(std::wstring(dot == std::wstring_view::npos ? L"" : path.substr(dot + 1)));
    static const std::pair<const wchar_t*, const char*> types[] = {
        {L"html", "text/html; charset=utf-8"}, {L"htm", "text/html; charset=utf-8"},
        {L"js", "text/javascript"}, {L"mjs", "text/javascript"}, {L"css", "text/css"},
        {L"json", "application/json"}, {L"txt", "text/plain"}, {L"xml", "application/xml"},
        {L"svg", "image/svg+xml"}, {L"png", "image/png"}, {L"jpg", "image/jpeg"}, {L"jpeg", "image/jpeg"},
        {L"gif", "image/gif"}, {L"webp", "image/webp"}, {L"ico", "image/x-icon"}, {L"bmp", "image/bmp"},
        {L"mp4", "video/mp4"}, {L"webm", "video/webm"}, {L"ogv", "video/ogg"}, {L"ogg", "audio/ogg"},
        {L"mp3", "audio/mpeg"}, {L"wav", "audio/wav"}, {L"woff", "font/woff"}, {L"woff2", "font/woff2"},
        {L"ttf", "font/ttf"}, {L"otf", "font/otf"}, {L"wasm", "application/wasm"}};
    for (auto& [e, type] : types)
        if (ext == e) return type;
    return "application/octet-stream";
}

// Every segment is decoded and checked on its own, so no spelling of ".." or of a
// drive, stream or separator gets out of the folder.
std::wstring FileForPath(const std::wstring& root, std::string_view urlPath) {
    // An empty result means refused. Empty segments are skipped, so "/a//b/" names a\b, and a path
    // with no segments at all names index.html.
    std::wstring file = root;
    bool any = false;
    size_t start = 0;
    while (start <= urlPath.size()) {
        size_t slash = urlPath.find('/', start);
        if (slash == std::string_view::npos) slash = urlPath.size();
        // Splitting comes before decoding, so an escaped slash stays inside its segment and is
        // refused below instead of making a new one. "%2e%2e" decodes to ".." and is refused too.
        std::string segment = PercentDecode(urlPath.substr(start, slash - start));
        start = slash + 1;
        if (segment.empty()) continue;
        if (segment == "." || segment == ".." || IsDeviceName(segment)) return {};
        for (unsigned char c : segment)
            if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
                return {};
        std::wstring wide = lv::Utf8ToWide(segment);
        // Windows drops trailing dots and spaces from names, so such a segment would open a
        // different file from the one it spells. A segment that converts to nothing is refused as
        // well.
        if (wide.empty() || wide.back() == L'.' || wide.back() == L' ') return {};
        file += L"\\" + wide;
        any = true;
    }
    if (!any) file += L"\\index.html";
    return file;
}

bool ParseRange(std::string_view header, uint64_t total, uint64_t& first, uint64_t& last) {
    if (header.substr(0, 6) != "bytes=" || total == 0) return false;
    std::string range(header.substr(6));
    size_t dash = range.find('-');
    if (dash == std::string::npos || range.find(',') != std::string::npos) return false;
    std::string a = range.substr(0, dash), b = range.substr(dash + 1);
    // For 2000 bytes in total, "bytes=-500" gives 1500 to 1999. A suffix longer than the file is
    // cut to the whole file, so the subtraction cannot wrap.
    if (a.empty()) {  // the last b bytes
        uint64_t n = std::strtoull(b.c_str(), nullptr, 10);
        if (n == 0) return false;
        first = total - std::min(n, total);
        last = total - 1;
    } else {
        first = std::strtoull(a.c_str(), nullptr, 10);
        last = b.empty() ? total - 1 : std::strtoull(b.c_str(), nullptr, 10);
        if (first >= total) return false;
        last = std::min(last, total - 1);
    }
    if (first > last) return false;
    // A long range is shortened, not refused: "bytes=0-" on a 10 MiB file gives 0 to 4194303. The
    // client learns the real span from Content-Range and can ask for the rest.
    last = std::min(last, first + kMaxBodyBytes - 1);
    return true;
}

std::string RangeHeader(const Json& requestHeaders) {
    if (!requestHeaders.is_object()) return {};
    for (auto it = requestHeaders.begin(); it != requestHeaders.end(); ++it)
        if (Lower(it.key()) == "range") return TextOf(it.value()).substr(0, 256);
    return {};
}

Site SiteForFileUrl(const std::string& fileUrl, std::string& virtualUrl) {
    // file:///X:/folder/page.html, or file://localhost/..., percent-escaped UTF-8.
    std::string rest = fileUrl.substr(std::min<size_t>(5, fileUrl.size()));
    if (rest.rfind("//", 0) == 0) {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        rest = slash == std::string::npos ? "" : rest.substr(slash);
    }
    std::string suffix;
    size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos) {
        suffix = rest.substr(cut);
        rest = rest.substr(0, cut);
    }
    // An empty segment ends the site's folder: file:///X:/w/Sea//src/page.html serves
    // X:\w\Sea with the page at /src/page.html. The page's part stays as escaped: every
    // request for it is checked on the site like any other.
    std::string pagePart;
    // The search starts at 1 so the leading slash cannot be part of the mark. In
    // "/X:/w/Sea//src/page.html" it finds 9, leaving "src/page.html" as the page.
    const size_t siteEnd = rest.find("//", 1);
    const bool marked = siteEnd != std::string::npos;
    if (marked) {
        pagePart = rest.substr(siteEnd + 2);
        // The added slash makes the split at the last backslash below take the whole folder as
        // root and leave the name empty.
        rest = rest.substr(0, siteEnd) + "/";
    }
    std::wstring path = lv::Utf8ToWide(PercentDecode(rest));
    if (!path.empty() && path[0] == L'/') path.erase(0, 1);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.size() < 2 || path[1] != L':') path = L"Z:\\" + path;  // a Unix path under Wine
    size_t lastSlash = path.find_last_of(L'\\');
    Site site;
    site.root = path.substr(0, lastSlash);
    std::wstring name = path.substr(lastSlash + 1);
    // "X:" alone means the current directory on that drive, so a page at the top of a drive needs
    // the backslash to name the root folder.
    if (site.root.size() == 2) site.root += L'\\';

    // The hash depends only on the folder's path in lower case, so pages in one folder share an
    // origin however the path's case is written. Unsigned overflow wraps by definition, which the
    // multiplication relies on.
    unsigned hash = 2166136261u;
    for (wchar_t c : Lower(site.root)) hash = (hash ^ c) * 16777619u;
    site.host = "w" + Hex(hash) + kVirtualDomain;
    // The name was decoded above and must be escaped again, while pagePart was never decoded and
    // would be escaped twice. The suffix is kept for the page's own scripts; PathOnSite cuts it
    // off when serving.
    virtualUrl = "https://" + site.host + "/" + (marked ? pagePart : PercentEncodePath(lv::WideToUtf8(name))) + suffix;
    return site;
}

bool IsOnSite(const Site& site, const std::string& url) {
    std::string path;
    return PathOnSite(site, url, path);
}

Answer NotFound() {
    Answer answer;
    answer.status = 404;
    answer.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    answer.body = kNotFoundPage;
    return answer;
}

Answer TooLargeToSendWhole() {
    Answer answer;
    answer.status = 413;
    answer.headers.emplace_back("Content-Type", "text/plain");
    // Tells the client that the same address will work with a Range header.
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    answer.body = "Too large to send whole: ask for ranges.";
    return answer;
}

bool ReadBodyAsBase64(const Answer& answer, std::string& text, const std::function<bool()>& keepGoing) {
    // Each 3 bytes become 4 characters, so a full piece ends without "=" padding. A 10 MiB file is
    // read as 3, 3, 3 and 1 MiB, and only the last piece can carry padding.
    constexpr DWORD kPieceBytes = 3u << 20;  // a multiple of 3: the pieces' base64 joins up
    // Reserves the final size at once, rounding up to whole groups of 4, so the text is not
    // reallocated and copied while it grows.
    text.reserve(text.size() + (answer.fileLength + 2) / 3 * 4 + 16);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(answer.file.get(), start, nullptr, FILE_BEGIN)) {
        LV_LOG_LAST_ERROR("SetFilePointerEx on a wallpaper's file");
        return false;
    }
    std::string piece(kPieceBytes, '\0');
    uint64_t left = answer.fileLength;
    while (left > 0) {
        // Asked before each piece, the first included. On a stop or a failed read, text keeps the
        // pieces already appended, so the caller must discard it when this returns false.
        if (!keepGoing()) return false;
        const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(left, kPieceBytes));
        DWORD got = 0, read = 0;
        // ReadFile may return fewer bytes than asked, so the piece is filled up first: encoding a
        // short one would put padding in the middle of the text. Zero bytes read means the file
        // ended earlier than fileLength.
        while (got < wanted && ReadFile(answer.file.get(), piece.data() + got, wanted - got, &read, nullptr) && read > 0)
            got += read;
        if (got < wanted) {
            LV_LOG_LAST_ERROR("reading %llu bytes of a wallpaper's file", static_cast<unsigned long long>(answer.fileLength));
            return false;
        }
        text += Base64Encode(std::string_view(piece.data(), got));
        left -= got;
    }
    return true;
}

Answer Unavailable() {
    Answer answer;
    answer.status = 503;
    answer.headers.emplace_back("Content-Type", "text/plain");
    answer.headers.emplace_back("Retry-After", "1");
    return answer;
}

Answer Serve(const Site& site, const std::string& url, const std::string& rangeHeader) {
    std::string path;
    if (!PathOnSite(site, url, path)) return NotFound();
    std::wstring file = FileForPath(site.root, path);
    if (file.empty()) return NotFound();
    lv::UniqueFileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION fileInfo{};
    // The type is checked on the opened handle, so a pipe or other device that opened by name is
    // still refused, as is a directory.
    if (!handle || GetFileType(handle.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle.get(), &fileInfo) ||
        (fileInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return NotFound();
    // A link inside the folder must not lead out of it; where it leads unknown, it is refused.
    lv::UniqueFileHandle folder(CreateFileW(site.root.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder || !lv::FileLiesInside(folder.get(), handle.get())) return NotFound();

    uint64_t total = (static_cast<uint64_t>(fileInfo.nFileSizeHigh) << 32) | fileInfo.nFileSizeLow;
    // An empty file has no last byte, so last stays 0 instead of wrapping. ParseRange refuses a
    // total of 0, and the read below is skipped, which leaves an empty body with status 200.
    uint64_t first = 0, last = total ? total - 1 : 0;
    Answer answer;
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    bool ranged = !rangeHeader.empty() && ParseRange(rangeHeader, total, first, last);
    // Without a range, up to 4 MiB is read into the body here, 10 MiB is handed over as an open
    // file, and 100 MiB is refused. Both limits are inclusive.
    if (!ranged && total > kMaxBodyBytes) {
        if (total > kMaxWholeBodyBytes) {
            LV_LOG_WARN("a page asked for all %llu bytes of %s; over %u MiB only ranges are sent",
                        static_cast<unsigned long long>(total), lv::WideToAnsi(file).c_str(),
                        static_cast<unsigned>(kMaxWholeBodyBytes >> 20));
            return TooLargeToSendWhole();
        }
        answer.headers.emplace_back("Content-Type", ContentType(file));
        // The answer now owns the handle, already checked to lie in the folder, so
        // ReadBodyAsBase64 needs no path and no second check. It has to run while this Answer is
        // alive.
        answer.file = std::move(handle);
        answer.fileLength = total;
        return answer;
    }
    if (ranged) {
        answer.status = 206;
        answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                                         "/" + std::to_string(total));
    }
    if (total > 0) {
        // Both ends are inclusive, hence the + 1: bytes 0 to 99 are 100 bytes.
        answer.body.resize(static_cast<size_t>(last - first + 1));
        LARGE_INTEGER offset;
        offset.QuadPart = static_cast<LONGLONG>(first);
        size_t got = 0;
        if (SetFilePointerEx(handle.get(), offset, nullptr, FILE_BEGIN)) {
            DWORD read = 0;
            while (got < answer.body.size() &&
                   ReadFile(handle.get(), answer.body.data() + got, static_cast<DWORD>(answer.body.size() - got), &read,
                            nullptr) &&
                   read > 0)
                got += read;
        }
        // The file may have shrunk since its size was taken. A short body would contradict the
        // Content-Range already added, so the whole answer is dropped for a 503.
        if (got < answer.body.size()) {
            LV_LOG_LAST_ERROR("reading %u bytes of a wallpaper's file", static_cast<unsigned>(answer.body.size()));
            return Unavailable();
        }
    }
    answer.headers.emplace_back("Content-Type", ContentType(file));
    return answer;
}

Json FulfilParams(const std::string& requestId, Answer answer) {
    Json headers = Json::array();
    for (auto& [name, value] : answer.headers) headers.push_back({{"name", name}, {"value", value}});
    // no-cache makes the browser check back before reusing a stored copy, so an edited wallpaper
    // file shows up. nosniff holds it to the type from ContentType.
    headers.push_back({{"name", "Cache-Control"}, {"value", "no-cache"}});
    headers.push_back({{"name", "X-Content-Type-Options"}, {"value", "nosniff"}});
    // Fetch.fulfillRequest takes the body as base64. The raw bytes are released straight after
    // encoding, so they are not held beside the encoded copy while the JSON is built. For an
    // answer that carries a file, this body is empty and the content must come from
    // ReadBodyAsBase64.
    std::string body = Base64Encode(answer.body);
    answer.body = std::string();
    return Json{{"requestId", requestId},
                {"responseCode", answer.status},
                {"responseHeaders", std::move(headers)},
                {"body", std::move(body)}};
}

}  // namespace lvb
