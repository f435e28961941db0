#include "settings/Settings.h"
#include <algorithm>

#include <windows.h>

#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "base/FileBytes.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"

namespace lv {
namespace {

constexpr const char* kSection = "Catalog";
constexpr DWORD kReadBufferSize = 10240;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The profile API compares section and key names without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

struct Line {
    size_t begin;  // offset of the line's first byte
    size_t end;    // offset just past its line break
    std::string_view content;  // without the line break
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t next = nl == std::string::npos ? text.size() : nl + 1;
        size_t contentEnd = nl == std::string::npos ? text.size() : nl;
        if (contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back({pos, next, std::string_view(text).substr(pos, contentEnd - pos)});
        pos = next;
    }
    return lines;
}

bool IsSectionHeader(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    *name = Trim(line.substr(1, close - 1));
    return true;
}

bool IsKeyLine(std::string_view line, std::string_view key) {
    size_t eq = line.find('=');
    std::string_view name = Trim(eq == std::string_view::npos ? line : line.substr(0, eq));
    return SameName(name, key);
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!text.empty() && (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
                          written != text.size()))
        return false;
    return FlushFileBuffers(file.get()) != FALSE;
}

// A file's encoding as the profile API reads it: a byte-order mark names UTF-8 or
// UTF-16 (little-endian, as Notepad writes "Unicode"); without one, the system code page.
enum class IniEncoding { System, Utf8, Utf16 };

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";

IniEncoding EncodingOf(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return IniEncoding::Utf8;
    if (bytes.substr(0, kUtf16Bom.size()) == kUtf16Bom) return IniEncoding::Utf16;
    return IniEncoding::System;
}

std::string Utf16BytesToUtf8(std::string_view bytes) {
    std::wstring wide(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return WideToUtf8(wide);
}

std::string Utf8ToUtf16Bytes(std::string_view utf8) {
    std::string bytes;
    for (wchar_t c : Utf8ToWide(utf8)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Sets the key in the file's own encoding: the section, key and value (program texts)
// are converted as the profile API converts them, and the mark is kept.
std::string SetIniValueInEncoding(const std::string& old, const char* section, const char* key, const char* value) {
    switch (EncodingOf(old)) {
    case IniEncoding::System: break;
    case IniEncoding::Utf8:
        return std::string(kUtf8Bom) + SetIniValue(old.substr(kUtf8Bom.size()), SystemToUtf8(section).c_str(),
                                                   SystemToUtf8(key).c_str(), SystemToUtf8(value).c_str());
    case IniEncoding::Utf16: {
        const std::string utf8 = Utf16BytesToUtf8(std::string_view(old).substr(kUtf16Bom.size()));
        return std::string(kUtf16Bom) + Utf8ToUtf16Bytes(SetIniValue(utf8, SystemToUtf8(section).c_str(),
                                                                     SystemToUtf8(key).c_str(),
                                                                     SystemToUtf8(value).c_str()));
    }
    }
    return SetIniValue(old, section, key, value);
}

// The move fails while anyone has the old file open, even only to read it (the profile
// API does, for a moment, in any thread or process; so do virus scanners on Windows); a
// reader sees the old file or the new one, never none. There is nothing to wait on for a
// handle of another process to close, so the move is tried again for a little while:
// such a reader costs no setting.
bool MoveIntoPlace(const std::string& temp, const std::string& path) {
    constexpr DWORD kGiveUpAfterMs = 2000;
    constexpr DWORD kLongestPauseMs = 32;
    const DWORD start = GetTickCount();
    for (DWORD pauseMs = 1;; pauseMs = std::min(pauseMs * 2, kLongestPauseMs)) {
        if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!held || GetTickCount() - start > kGiveUpAfterMs) {
            SetLastError(error);
            return false;
        }
        Sleep(pauseMs);
    }
}

}  // namespace

std::string SetIniValue(const std::string& text, const char* section, const char* key, const char* value) {
    const std::string entry = std::string(key) + "=" + value + "\r\n";
    std::vector<Line> lines = SplitLines(text);

    size_t sectionLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (IsSectionHeader(lines[i].content, &name) && SameName(name, section)) {
            sectionLine = i;
            break;
        }
    }
    if (sectionLine == lines.size()) {
        std::string out = text;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        if (!out.empty()) out += "\r\n";
        return out + "[" + section + "]\r\n" + entry;
    }

    // Within the section: replace the key's line, or insert after the last non-blank line.
    size_t insertAt = lines[sectionLine].end;
    for (size_t i = sectionLine + 1; i < lines.size(); ++i) {
        std::string_view ignored;
        if (IsSectionHeader(lines[i].content, &ignored)) break;
        if (IsKeyLine(lines[i].content, key)) {
            // Keep the stored spelling of the key, as the profile API does.
            std::string_view line = lines[i].content;
            size_t eq = line.find('=');
            std::string storedKey(eq == std::string_view::npos ? Trim(line) : line.substr(0, eq));
            return text.substr(0, lines[i].begin) + storedKey + "=" + value + "\r\n" + text.substr(lines[i].end);
        }
        if (!Trim(lines[i].content).empty()) insertAt = lines[i].end;
    }
    std::string before = text.substr(0, insertAt);
    if (!before.empty() && before.back() != '\n') before += "\r\n";
    return before + entry + text.substr(insertAt);
}

std::string ReadProfileString(const std::string& path, const char* section, const char* key, const char* fallback) {
    std::string buffer(kReadBufferSize, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), kReadBufferSize, path.c_str());
    buffer.resize(n);
    return buffer;
}

bool WriteProfileStringAtomic(const std::string& path, const char* section, const char* key, const char* value) {
    // Replacing the file by a move would go around a read-only attribute.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        // Every choice of the run fails the same way: said once.
        static std::mutex lock;
        static std::set<std::string> reported;
        std::lock_guard<std::mutex> guard(lock);
        if (reported.insert(path).second)
            LV_LOG_ERROR("%s not written: %s is read-only or a folder; no choice of this run is kept", key,
                         path.c_str());
        return false;
    }
    // A file that exists but cannot be read (or is absurdly large) is not replaced.
    constexpr size_t kLargestSettingsFile = 64 * 1024 * 1024;
    std::optional<std::string> old = ReadFilePrefix(path, kLargestSettingsFile + 1);
    if (!old ? attributes != INVALID_FILE_ATTRIBUTES : old->size() > kLargestSettingsFile) {
        LV_LOG_LAST_ERROR("%s not written: %s cannot be read or is too large", key, path.c_str());
        return false;
    }

    if (!ReplaceFileWhole(path, SetIniValueInEncoding(old.value_or(""), section, key, value))) {
        LV_LOG_ERROR("%s not written", key);
        return false;
    }
    return true;
}

bool ReplaceFileWhole(const std::string& path, const std::string& text) {
    std::string temp = path + ".~" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetCurrentThreadId());
    if (!WriteWholeFile(temp, text)) {
        LV_LOG_LAST_ERROR("cannot write %s", temp.c_str());
        DeleteFileA(temp.c_str());
        return false;
    }
    if (!MoveIntoPlace(temp, path)) {
        LV_LOG_LAST_ERROR("MoveFileEx %s to %s", temp.c_str(), path.c_str());
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

int ReadFrameRate() {
    const std::string text = ReadSetting("帧率");
    const size_t digit = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (digit >= text.size() || text[digit] < '0' || text[digit] > '9') return kDefaultFrameRate;
    return std::clamp(LeadingInteger(text), 1, 60);
}

int LeadingInteger(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x100000000LL) break;  // past every 32-bit value; wraps below as text would
    }
    if (negative) value = -value;
    return static_cast<int>(static_cast<unsigned long long>(value));
}

const std::string& SettingsPath() {
    static const std::string path = RunDirectory() + "\\Settings.ini";
    return path;
}

std::string ReadSetting(const char* key, const char* fallback) {
    return ReadProfileString(SettingsPath(), kSection, key, fallback);
}

void WriteSetting(const char* key, const char* value) {
    WriteProfileStringAtomic(SettingsPath(), kSection, key, value);  // a failure is logged there
}

}  // namespace lv
