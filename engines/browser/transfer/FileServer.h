#pragma once
// Web wallpapers are served from a virtual https origin, one host per folder, answered
// from that folder only. This unit maps addresses to files and builds the answers.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Json.h"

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

// A "bytes=" header against a file of total bytes: one range, inclusive. An open range
// ("bytes=N-") ends after at most kOpenRangeBytes.
bool ParseRange(std::string_view header, uint64_t total, uint64_t& first, uint64_t& last);
constexpr uint64_t kOpenRangeBytes = 8u << 20;

// The virtual origin of one wallpaper folder.
struct Site {
    std::string host;   // w<hash of the folder>.lumivane.invalid
    std::wstring root;  // the folder, a Windows path
};

// file:///X:/folder/page.html (percent-escaped UTF-8) → the folder's site, and the
// page's address there in virtualUrl.
Site SiteForFileUrl(const std::string& fileUrl, std::string& virtualUrl);

// One answer to an intercepted request: a response, or a refusal (a network error).
struct Answer {
    bool refused = false;
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Answers a GET of url (with the request's headers object) from the site.
Answer Serve(const Site& site, const std::string& url, const Json& requestHeaders);

// The DevTools command that gives the answer to the paused request, and its parameters.
std::pair<const char*, Json> FetchCommand(const std::string& requestId, Answer answer);

}  // namespace lvb
