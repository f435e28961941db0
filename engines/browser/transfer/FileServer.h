#pragma once
// Web wallpapers are served from a virtual https origin, one host per folder, answered
// from that folder only. This unit maps addresses to files and builds the answers.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Json.h"
#include "base/Handles.h"

namespace lvb {

extern const char kVirtualDomain[];  // ".lumivane.invalid"

// "%41" becomes "A"; an escape that is not two hex digits stays as written.
std::string PercentDecode(std::string_view text);
// Escapes everything but letters, digits, "-_.~" and "/".
std::string PercentEncodePath(std::string_view utf8);
// The Content-Type for a file name, by its extension.
const char* ContentType(std::wstring_view path);
// The file inside root that a URL path names ("/" names index.html), or "" when the
// path may not be answered.
std::wstring FileForPath(const std::wstring& root, std::string_view urlPath);

// Every range is served in pieces of at most this size (206 answers), so memory is
// bounded by it and not by the file.
constexpr uint64_t kMaxBodyBytes = 4u << 20;
// A request without a range gets the whole file up to this size, read while it is sent;
// a larger file only in ranges (the whole is refused with 413).
constexpr uint64_t kMaxWholeBodyBytes = 64u << 20;

// A "bytes=" header against a file of total bytes: the span served, inclusive, at most
// kMaxBodyBytes long. False when the header names no satisfiable single range.
bool ParseRange(std::string_view header, uint64_t total, uint64_t& first, uint64_t& last);

// The virtual origin of one wallpaper folder.
struct Site {
    std::string host;   // w<hash of the folder>.lumivane.invalid
    std::wstring root;  // the folder, a Windows path
};

// file:///X:/folder/page.html (percent-escaped UTF-8) → the folder's site, and the
// page's address there in virtualUrl. An empty segment marks where the site's folder
// ends: file:///X:/folder//sub/page.html is the page /sub/page.html of X:\folder.
Site SiteForFileUrl(const std::string& fileUrl, std::string& virtualUrl);

// One answer to an intercepted request.
struct Answer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A whole file longer than kMaxBodyBytes: its bytes are read as they are sent
    // (ReadBodyAsBase64), the body stays empty.
    lv::UniqueFileHandle file;
    uint64_t fileLength = 0;
};

// Appends the answer's file as base64 to text, a piece at a time; false when it cannot
// be read whole or keepGoing says stop between pieces.
bool ReadBodyAsBase64(const Answer& answer, std::string& text, const std::function<bool()>& keepGoing);

// Answers a GET of url (with its Range header, or "") from the site. Every path that
// is refused (outside the folder, a link out of it, a device or stream name, another
// host) gets the same answer as a missing file, so no file outside can be probed.
Answer Serve(const Site& site, const std::string& url, const std::string& rangeHeader);
// The answer to a request without a range for a file over kMaxWholeBodyBytes.
Answer TooLargeToSendWhole();
// The engine's page for a missing file, with status 404.
Answer NotFound();
// The answer to a request that cannot be served now (too many waiting, out of memory).
Answer Unavailable();

// The Range header of a request's headers object, or "".
std::string RangeHeader(const Json& requestHeaders);

// True when url is an address on the site's own origin (https and its host).
bool IsOnSite(const Site& site, const std::string& url);

// The parameters of Fetch.fulfillRequest that give the answer to the paused request.
Json FulfilParams(const std::string& requestId, Answer answer);

}  // namespace lvb
