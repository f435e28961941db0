#include <algorithm>
#include <cstdio>
#include <thread>

#include "Base64.h"
#include "Engine.h"
#include "base/Bitmap.h"
#include "base/FileBytes.h"
#include "base/ForeignParent.h"
#include "base/Window.h"

#include <stb/stb_image.h>

namespace lvb {

namespace {

const char kWindowClass[] = "LumivaneBrowserWindow";
const char kVirtualDomain[] = ".lumivane.invalid";

LRESULT CALLBACK BrowserWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (auto browser = BrowserOfWindow(window)) {
                browser->Paint(dc);
            } else {
                lv::PrepareForeignParentDc(window, dc);
                FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY:
            if (auto browser = BrowserOfWindow(window)) browser->OnWindowDestroyed();
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string Hex(unsigned value) {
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

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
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
    for (unsigned char c : utf8) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

const char* ContentType(const std::wstring& path) {
    size_t dot = path.find_last_of(L'.');
    std::wstring ext = dot == std::wstring::npos ? L"" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), ::towlower);
    static const std::pair<const wchar_t*, const char*> types[] = {
        {L"html", "text/html; charset=utf-8"}, {L"htm", "text/html; charset=utf-8"},
        {L"js", "text/javascript"}, {L"mjs", "text/javascript"}, {L"css", "text/css"},
        {L"json", "application/json"}, {L"txt", "text/plain"}, {L"xml", "application/xml"},
        {L"svg", "image/svg+xml"}, {L"png", "image/png"}, {L"jpg", "image/jpeg"}, {L"jpeg", "image/jpeg"},
        {L"gif", "image/gif"}, {L"webp", "image/webp"}, {L"ico", "image/x-icon"}, {L"bmp", "image/bmp"},
        {L"mp4", "video/mp4"}, {L"webm", "video/webm"}, {L"ogv", "video/ogg"}, {L"ogg", "audio/ogg"},
        {L"mp3", "audio/mpeg"}, {L"wav", "audio/wav"}, {L"woff", "font/woff"}, {L"woff2", "font/woff2"},
        {L"ttf", "font/ttf"}, {L"otf", "font/otf"}, {L"wasm", "application/wasm"}};
    for (auto& [e, type] : types) if (ext == e) return type;
    return "application/octet-stream";
}

// The engine's own page for a wallpaper whose file is missing.
const char kNotFoundPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head>"
    "<body style=\"margin:0;height:100vh;background:#1e2a38;color:#d8e0ea;font:24px sans-serif;"
    "display:flex;align-items:center;justify-content:center\">"
    "\xe6\x89\xbe\xe4\xb8\x8d\xe5\x88\xb0\xe9\xa1\xb5\xe9\x9d\xa2 (404)</body></html>";

std::wstring FinalPath(HANDLE file) {
    wchar_t path[1024];
    DWORD n = GetFinalPathNameByHandleW(file, path, 1024, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 1024) return {};
    std::wstring result(path, n);
    std::transform(result.begin(), result.end(), result.begin(), ::towlower);
    return result;
}

// A path inside the wallpaper's folder, or "" when the request may not be answered.
// Every segment is decoded and checked on its own, so no spelling of ".." or of a
// drive, stream or separator gets out of the folder.
std::wstring FileForPath(const std::wstring& root, std::string_view urlPath) {
    std::wstring file = root;
    bool any = false;
    size_t start = 0;
    while (start <= urlPath.size()) {
        size_t slash = urlPath.find('/', start);
        if (slash == std::string_view::npos) slash = urlPath.size();
        std::string segment = PercentDecode(urlPath.substr(start, slash - start));
        start = slash + 1;
        if (segment.empty()) continue;
        if (segment == "." || segment == "..") return {};
        for (unsigned char c : segment)
            if (c < 0x20 || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
                return {};
        std::wstring wide = Utf8ToWideText(segment);
        if (wide.empty() || wide.back() == L'.' || wide.back() == L' ') return {};
        file += L"\\" + wide;
        any = true;
    }
    if (!any) file += L"\\index.html";
    return file;
}

struct HeaderList {
    std::string json = "[";
    void Add(const std::string& name, const std::string& value) {
        if (json.size() > 1) json += ",";
        json += "{\"name\":" + JsonQuote(name) + ",\"value\":" + JsonQuote(value) + "}";
    }
    std::string Done() { return json + "]"; }
};

void Fulfil(DevtoolsClient* client, const std::string& session, const std::string& requestId, int status,
            const char* contentType, const std::string& body, HeaderList headers = {}) {
    headers.Add("Content-Type", contentType);
    headers.Add("Cache-Control", "no-cache");
    headers.Add("X-Content-Type-Options", "nosniff");
    client->Send("Fetch.fulfillRequest",
                 "{\"requestId\":" + JsonQuote(requestId) + ",\"responseCode\":" + std::to_string(status) +
                     ",\"responseHeaders\":" + headers.Done() + ",\"body\":" + JsonQuote(Base64Encode(body)) + "}",
                 session);
}

void Refuse(DevtoolsClient* client, const std::string& session, const std::string& requestId) {
    client->Send("Fetch.failRequest", "{\"requestId\":" + JsonQuote(requestId) + ",\"errorReason\":\"AccessDenied\"}",
                 session);
}

bool ParseRange(const std::string& header, uint64_t total, uint64_t& first, uint64_t& last) {
    if (header.rfind("bytes=", 0) != 0 || total == 0) return false;
    std::string range = header.substr(6);
    size_t dash = range.find('-');
    if (dash == std::string::npos || range.find(',') != std::string::npos) return false;
    std::string a = range.substr(0, dash), b = range.substr(dash + 1);
    const uint64_t kChunk = 8u << 20;
    if (a.empty()) {  // the last b bytes
        uint64_t n = std::strtoull(b.c_str(), nullptr, 10);
        if (n == 0) return false;
        first = total - std::min(n, total);
        last = total - 1;
    } else {
        first = std::strtoull(a.c_str(), nullptr, 10);
        last = b.empty() ? std::min(total - 1, first + kChunk - 1) : std::strtoull(b.c_str(), nullptr, 10);
        if (first >= total) return false;
        last = std::min(last, total - 1);
    }
    return first <= last;
}

}  // namespace

Browser::Browser(HWND window, int width, int height)
    : EngineObject(LVB_CLASS_BROWSER), window_(window), width_(width), height_(height), alive_(std::make_shared<bool>(true)) {}

Browser::~Browser() {
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        closed_ = true;
    }
    frameArrived_.notify_all();
}

HWND CreateBrowserWindow(HWND parent, int x, int y, int width, int height) {
    if (!lv::RegisterWindowClassOnce(kWindowClass, BrowserWindowProcedure, CS_HREDRAW | CS_VREDRAW)) return nullptr;
    return CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent,
                           nullptr, lv::ThisModule(), nullptr);
}

void Browser::Start(const std::string& firstUrlUtf8) {
    DevtoolsClient* client = Runtime();
    if (!client) return;
    bool ok = false;
    Json created = client->Call("Target.createTarget", "{\"url\":\"about:blank\"}", "", 15000, &ok);
    std::string target = created["targetId"].text();
    if (!ok || target.empty()) return;
    Json attached = client->Call("Target.attachToTarget",
                                 "{\"targetId\":" + JsonQuote(target) + ",\"flatten\":true}", "", 15000, &ok);
    if (!ok) return;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        targetId_ = target;
        sessionId_ = attached["sessionId"].text();
        mainFrameId_ = target;
    }
    // Two decoders: one 1080p frame takes about as long to decode as the browser takes
    // to make one, so a single decoder would fall behind.
    for (int i = 0; i < kDecoders; ++i) std::thread([self = shared_from_this()] { self->DecodeLoop(); }).detach();

    char metrics[160];
    std::snprintf(metrics, sizeof metrics,
                  "{\"width\":%d,\"height\":%d,\"deviceScaleFactor\":1,\"mobile\":false}", width_, height_);
    CallPage("Emulation.setDeviceMetricsOverride", metrics);
    CallPage("Page.enable");
    CallPage("Runtime.enable");
    CallPage("Fetch.enable", std::string("{\"patterns\":[{\"urlPattern\":\"*://*") + kVirtualDomain +
                                 "/*\",\"requestStage\":\"Request\"}]}");
    // New windows are attached paused, offered to the program and closed.
    CallPage("Target.setAutoAttach", "{\"autoAttach\":true,\"waitForDebuggerOnStart\":true,\"flatten\":true}");
    Json tree = CallPage("Page.getFrameTree");
    if (!tree["frameTree"]["frame"]["id"].text().empty()) {
        std::lock_guard<std::mutex> guard(stateLock_);
        mainFrameId_ = tree["frameTree"]["frame"]["id"].text();
        frames_[mainFrameId_] = FrameInfo{mainFrameId_, "", "", tree["frameTree"]["frame"]["url"].text()};
    }
    // The host holds no reference to the browser: its capture thread must never be the
    // one that ends it.
    pageHost_ = std::make_unique<PageHost>([session = sessionId()](const std::string& method, nlohmann::json params,
                                                                   PageHost::Reply onReply) {
        DevtoolsClient* client = Runtime();
        if (!client) return;
        DevtoolsClient::ReplyHandler handler;
        if (onReply)
            handler = [onReply](const Json& result, bool ok) {
                onReply(nlohmann::json{{"identifier", result["identifier"].text()}}, ok);
            };
        client->Send(method, params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), session, handler);
    });
    std::thread([self = shared_from_this()] { self->WatchVisibility(); }).detach();
    if (!firstUrlUtf8.empty()) Navigate("", Utf8ToAnsi(firstUrlUtf8));
    FireBrowserEvent(10, shared_from_this());
}

void Browser::StartScreencastIfNeeded() {
    if (paused_ || sessionId().empty() || screencasting_.exchange(true)) return;
    char params[160];
    std::snprintf(params, sizeof params,
                  "{\"format\":\"jpeg\",\"quality\":75,\"maxWidth\":%d,\"maxHeight\":%d,\"everyNthFrame\":1}", width_,
                  height_);
    SendToPage("Page.startScreencast", params);
}

// A wallpaper nobody can see costs nothing: while the window (or a window it sits in)
// is hidden, the browser sends no frames.
void Browser::WatchVisibility() {
    while (!closed_) {
        Sleep(250);
        bool visible = IsWindowVisible(window_) != FALSE;
        if (!visible && !paused_) {
            paused_ = true;
            if (screencasting_.exchange(false)) SendToPage("Page.stopScreencast");
            if (pageHost_) pageHost_->SetPaused(true);
        } else if (visible && paused_) {
            paused_ = false;
            StartScreencastIfNeeded();
            if (pageHost_) pageHost_->SetPaused(false);
        }
    }
}

void Browser::SendToPage(const std::string& method, const std::string& paramsJson) {
    if (DevtoolsClient* client = Runtime(); client && !sessionId().empty()) client->Send(method, paramsJson, sessionId());
}

Json Browser::CallPage(const std::string& method, const std::string& paramsJson, bool* ok) {
    if (ok) *ok = false;
    DevtoolsClient* client = Runtime();
    if (!client || sessionId().empty()) return Json();
    return client->Call(method, paramsJson, sessionId(), 10000, ok);
}

std::string Browser::VirtualUrlForFile(const std::string& fileUrl) {
    // file:///X:/folder/page.html, or file://localhost/..., percent-escaped UTF-8.
    std::string rest = fileUrl.substr(5);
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
    std::wstring path = Utf8ToWideText(PercentDecode(rest));
    if (!path.empty() && path[0] == L'/') path.erase(0, 1);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.size() < 2 || path[1] != L':') path = L"Z:\\" + path;  // a Unix path under Wine
    size_t lastSlash = path.find_last_of(L'\\');
    std::wstring folder = path.substr(0, lastSlash);
    std::wstring name = path.substr(lastSlash + 1);
    if (folder.size() == 2) folder += L'\\';

    std::wstring key = folder;
    std::transform(key.begin(), key.end(), key.begin(), ::towlower);
    unsigned hash = 2166136261u;
    for (wchar_t c : key) hash = (hash ^ c) * 16777619u;
    std::string host = "w" + Hex(hash) + kVirtualDomain;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        host_ = host;
        root_ = folder;
    }
    return "https://" + host + "/" + PercentEncodePath(WideToUtf8Text(name)) + suffix;
}

// The wallpaper's own project.json, from the folder its page is served from.
std::optional<std::string> Browser::ProjectTextOfSite() {
    std::wstring folder;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        folder = root_;
    }
    if (folder.empty()) return std::nullopt;
    return lv::ReadFilePrefix(Utf8ToAnsi(WideToUtf8Text(folder + L"\\project.json")), kMaxProjectBytes + 1);
}

void Browser::Navigate(const std::string& frameId, const std::string& ansiUrl) {
    std::string url = AnsiToUtf8(ansiUrl.c_str());
    bool isMain = frameId.empty() || frameId == MainFrameId();
    bool served = false;  // from a wallpaper folder
    if (url.empty()) {
        if (isMain) {
            blank_ = true;
            ClearToBlack();
        }
        url = "about:blank";
    } else {
        std::string scheme = url.substr(0, 5);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
        served = scheme == "file:";
        if (served) url = VirtualUrlForFile(url);
        if (isMain) blank_ = false;
    }
    if (isMain && pageHost_) {
        std::string site;
        if (served) {
            std::lock_guard<std::mutex> guard(stateLock_);
            site = host_;
        }
        pageHost_->BeforeNavigation(site, served ? ProjectTextOfSite() : std::nullopt);
    }
    std::string params = "{\"url\":" + JsonQuote(url);
    if (!frameId.empty()) params += ",\"frameId\":" + JsonQuote(frameId);
    SendToPage("Page.navigate", params + "}");
}

bool Browser::Evaluate(const std::string& frameId, const std::string& utf8Code, Json& value) {
    std::string params = "{\"expression\":" + JsonQuote(utf8Code) + ",\"returnByValue\":true,\"awaitPromise\":true";
    if (!frameId.empty() && frameId != MainFrameId()) {
        std::lock_guard<std::mutex> guard(stateLock_);
        for (auto& [context, frame] : contexts_) {
            if (frame == frameId) {
                params += ",\"contextId\":" + std::to_string(context);
                break;
            }
        }
    }
    bool ok = false;
    Json result = CallPage("Runtime.evaluate", params + "}", &ok);
    if (!ok || !result["exceptionDetails"].IsNull()) return false;
    value = result["result"]["value"];
    return !result["result"].IsNull() && result["result"]["type"].text() != "undefined";
}

void Browser::Close() {
    if (DevtoolsClient* client = Runtime(); client && !targetId().empty())
        client->Send("Target.closeTarget", "{\"targetId\":" + JsonQuote(targetId()) + "}");
    PostMessageA(window_, WM_CLOSE, 0, 0);
}

void Browser::OnWindowDestroyed() {
    if (DevtoolsClient* client = Runtime(); client && !targetId().empty())
        client->Send("Target.closeTarget", "{\"targetId\":" + JsonQuote(targetId()) + "}");
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        closed_ = true;
    }
    frameArrived_.notify_all();
    if (pageHost_) pageHost_->Shutdown();
    FireBrowserEvent(12, shared_from_this());
    RemoveBrowser(this);
}

std::string Browser::MainFrameId() {
    std::lock_guard<std::mutex> guard(stateLock_);
    return mainFrameId_;
}

std::vector<FrameInfo> Browser::Frames() {
    std::lock_guard<std::mutex> guard(stateLock_);
    std::vector<FrameInfo> list;
    if (frames_.count(mainFrameId_)) list.push_back(frames_[mainFrameId_]);
    for (auto& [id, info] : frames_) if (id != mainFrameId_) list.push_back(info);
    return list;
}

bool Browser::FindFrame(const std::string& id, FrameInfo& info) {
    std::lock_guard<std::mutex> guard(stateLock_);
    auto it = frames_.find(id);
    if (it == frames_.end()) return false;
    info = it->second;
    return true;
}

void Browser::OnEvent(const std::string& method, const Json& params) {
    if (method == "Page.screencastFrame") {
        OnScreencastFrame(params);
    } else if (method == "Fetch.requestPaused") {
        std::thread([self = shared_from_this(), params] { self->ServeRequest(params); }).detach();
    } else if (method == "Target.attachedToTarget") {
        OnAttached(params);
    } else if (method == "Page.windowOpen") {
        OnWindowOpen(params);
    } else if (method == "Page.loadEventFired") {
        // Frames only come once a page has loaded.
        StartScreencastIfNeeded();
    } else if (method == "Page.frameNavigated") {
        const Json& frame = params["frame"];
        std::lock_guard<std::mutex> guard(stateLock_);
        frames_[frame["id"].text()] =
            FrameInfo{frame["id"].text(), frame["parentId"].text(), frame["name"].text(), frame["url"].text()};
        if (frame["parentId"].text().empty()) mainFrameId_ = frame["id"].text();
    } else if (method == "Page.frameDetached") {
        std::lock_guard<std::mutex> guard(stateLock_);
        frames_.erase(params["frameId"].text());
    } else if (method == "Page.frameStartedLoading") {
        if (params["frameId"].text() == MainFrameId()) loading_ = true;
    } else if (method == "Page.frameStoppedLoading") {
        if (params["frameId"].text() == MainFrameId()) loading_ = false;
        FireFrameEvent(14, shared_from_this(), params["frameId"].text());
    } else if (method == "Runtime.executionContextCreated") {
        const Json& context = params["context"];
        std::string frameId = context["auxData"]["frameId"].text();
        if (!context["auxData"]["isDefault"].boolean()) return;
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            contexts_[context["id"].integer()] = frameId;
        }
        FireContextEvent(4, shared_from_this(), frameId, context["id"].integer());
    } else if (method == "Runtime.executionContextDestroyed") {
        int id = params["executionContextId"].integer();
        std::string frameId;
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            auto it = contexts_.find(id);
            if (it == contexts_.end()) return;
            frameId = it->second;
            contexts_.erase(it);
        }
        FireContextEvent(5, shared_from_this(), frameId, id);
    } else if (method == "Runtime.executionContextsCleared") {
        std::lock_guard<std::mutex> guard(stateLock_);
        contexts_.clear();
    }
}

void Browser::OnAttached(const Json& params) {
    const Json& info = params["targetInfo"];
    DevtoolsClient* client = Runtime();
    if (!client) return;
    if (info["type"].text() != "page") {
        // Workers and out-of-process frames of the page itself: let them run.
        client->Send("Runtime.runIfWaitingForDebugger", "{}", params["sessionId"].text());
        return;
    }
    // A window the page opened: it never runs.
    client->Send("Target.closeTarget", "{\"targetId\":" + JsonQuote(info["targetId"].text()) + "}");
}

void Browser::OnWindowOpen(const Json& params) {
    // Without a user gesture the browser blocks the window, and so do we.
    if (!params["userGesture"].boolean()) return;
    std::string url = params["url"].text();
    std::string scheme = url.substr(0, url.find(':') == std::string::npos ? 0 : url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    // Only web addresses are offered: a page must not be able to show local files.
    if (scheme == "http" || scheme == "https") FirePopupEvent(shared_from_this(), Utf8ToAnsi(url));
}

void Browser::ServeRequest(const Json& params) {
    DevtoolsClient* client = Runtime();
    if (!client) return;
    std::string requestId = params["requestId"].text();
    std::string url = params["request"]["url"].text();
    std::string host, root;
    std::wstring folder;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        host = host_;
        folder = root_;
    }
    size_t hostStart = url.find("://");
    if (hostStart == std::string::npos || host.empty()) return Refuse(client, sessionId(), requestId);
    hostStart += 3;
    size_t pathStart = url.find('/', hostStart);
    std::string requestHost = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    std::transform(requestHost.begin(), requestHost.end(), requestHost.begin(), ::tolower);
    if (url.rfind("https://", 0) != 0 || requestHost != host) return Refuse(client, sessionId(), requestId);
    std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));

    std::wstring file = FileForPath(folder, path);
    if (file.empty()) return Refuse(client, sessionId(), requestId);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION fileInfo{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &fileInfo) ||
        (fileInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        return Fulfil(client, sessionId(), requestId, 404, "text/html; charset=utf-8", kNotFoundPage);
    }
    // A link inside the folder must not lead out of it.
    HANDLE rootHandle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::wstring finalRoot = rootHandle == INVALID_HANDLE_VALUE ? L"" : FinalPath(rootHandle);
    if (rootHandle != INVALID_HANDLE_VALUE) CloseHandle(rootHandle);
    std::wstring finalFile = FinalPath(handle);
    if (!finalRoot.empty() && !finalFile.empty() &&
        finalFile.compare(0, finalRoot.size() + 1, finalRoot + L"\\") != 0) {
        CloseHandle(handle);
        return Refuse(client, sessionId(), requestId);
    }

    uint64_t total = (static_cast<uint64_t>(fileInfo.nFileSizeHigh) << 32) | fileInfo.nFileSizeLow;
    uint64_t first = 0, last = total ? total - 1 : 0;
    std::string range;
    for (auto& [name, value] : params["request"]["headers"].members()) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower == "range") range = value.text();
    }
    HeaderList headers;
    headers.Add("Accept-Ranges", "bytes");
    int status = 200;
    if (!range.empty() && ParseRange(range, total, first, last)) {
        status = 206;
        headers.Add("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                         std::to_string(total));
    } else if (total > (256u << 20)) {
        CloseHandle(handle);
        return Fulfil(client, sessionId(), requestId, 413, "text/plain", "too large");
    }
    std::string body;
    if (total > 0) {
        body.resize(static_cast<size_t>(last - first + 1));
        LARGE_INTEGER offset;
        offset.QuadPart = static_cast<LONGLONG>(first);
        SetFilePointerEx(handle, offset, nullptr, FILE_BEGIN);
        DWORD read = 0;
        ReadFile(handle, body.data(), static_cast<DWORD>(body.size()), &read, nullptr);
        body.resize(read);
    }
    CloseHandle(handle);
    Fulfil(client, sessionId(), requestId, status, ContentType(file), body, headers);
}

void Browser::OnScreencastFrame(const Json& params) {
    // Ack at once so the browser keeps producing; only the newest frame is kept.
    SendToPage("Page.screencastFrameAck", "{\"sessionId\":" + std::to_string(params["sessionId"].integer()) + "}");
    InterlockedIncrement(&received_);
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        pendingFrame_ = params["data"].text();
        pendingNumber_ = ++frameNumber_;
        hasPending_ = true;
    }
    frameArrived_.notify_one();
}

void Browser::DecodeLoop() {
    std::vector<uint32_t> decoded;
    for (;;) {
        std::string data;
        uint64_t number;
        {
            std::unique_lock<std::mutex> guard(frameLock_);
            frameArrived_.wait(guard, [&] { return hasPending_ || closed_; });
            if (closed_) return;
            data.swap(pendingFrame_);
            number = pendingNumber_;
            hasPending_ = false;
        }
        if (blank_) continue;
        std::string jpeg = Base64Decode(data);
        int w = 0, h = 0, channels = 0;
        // Four channels take stb_image's SIMD colour conversion; three do not.
        unsigned char* rgba = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                                    static_cast<int>(jpeg.size()), &w, &h, &channels, 4);
        if (!rgba) continue;
        decoded.resize(static_cast<size_t>(w) * h);
        const uint32_t* source = reinterpret_cast<const uint32_t*>(rgba);
        for (uint32_t& pixel : decoded) {
            uint32_t p = *source++;  // bytes R, G, B, A; the DIB wants B, G, R, X
            pixel = (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        }
        stbi_image_free(rgba);
        if (blank_) continue;
        {
            std::lock_guard<std::mutex> guard(pixelLock_);
            if (number < shownNumber_) continue;  // the other decoder showed a newer frame
            shownNumber_ = number;
            pixels_.swap(decoded);
            pixelWidth_ = w;
            pixelHeight_ = h;
        }
        Draw();
        InterlockedIncrement(&shown_);
    }
}

void Browser::Paint(HDC dc) {
    lv::PrepareForeignParentDc(window_, dc);
    RECT client{};
    GetClientRect(window_, &client);
    std::lock_guard<std::mutex> guard(pixelLock_);
    if (pixels_.empty() || blank_) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    BITMAPINFO info = lv::TopDownBitmapInfo(pixelWidth_, pixelHeight_);
    if (pixelWidth_ == client.right && pixelHeight_ == client.bottom) {
        SetDIBitsToDevice(dc, 0, 0, pixelWidth_, pixelHeight_, 0, 0, 0, pixelHeight_, pixels_.data(), &info,
                          DIB_RGB_COLORS);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, pixelWidth_, pixelHeight_, pixels_.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
}

// Compatibility shim for Wine, where the wallpaper sits inside the shell's window: a
// frame drawn into the redirected DC also covers the shell's transparent icon view
// above it, which Wine does not clip. Asking that view to repaint after each frame puts
// the icons back in front. On Windows (or in our own window tree) there is none.
void RepaintTransparentWindowsAbove(HWND window) {
    if (!lv::RunningUnderWine()) return;
    HWND root = GetAncestor(window, GA_ROOT);
    DWORD ourProcess = GetCurrentProcessId(), rootProcess = 0;
    GetWindowThreadProcessId(root, &rootProcess);
    if (rootProcess == ourProcess) return;
    // The highest window of ours inside the foreign tree, then its siblings above it.
    HWND ours = window;
    for (HWND parent = GetAncestor(ours, GA_PARENT); parent && parent != root; parent = GetAncestor(ours, GA_PARENT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(parent, &process);
        if (process != ourProcess) break;
        ours = parent;
    }
    for (HWND above = GetWindow(ours, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (IsWindowVisible(above) && (GetWindowLongA(above, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            RedrawWindow(above, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void Browser::Draw() {
    HDC dc = GetDC(window_);
    if (!dc) return;
    Paint(dc);
    ReleaseDC(window_, dc);
    RepaintTransparentWindowsAbove(window_);
}

void Browser::ClearToBlack() {
    {
        std::lock_guard<std::mutex> guard(pixelLock_);
        pixels_.clear();
    }
    Draw();
}

}  // namespace lvb
