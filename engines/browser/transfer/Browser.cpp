#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#include "Base64.h"
#include "Engine.h"
#include "FileServer.h"
#include "Supervisor.h"
#include "VisibilityWatch.h"
#include "base/Bitmap.h"
#include "base/Dpi.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/WineShim.h"
#include "base/Window.h"

#include <turbojpeg.h>

namespace lvb {

namespace {

const char kWindowClass[] = "LumivaneBrowserWindow";
// Threads that answer a browser's intercepted requests, each holding at most one body
// (kMaxBodyBytes) at a time, and how many requests may wait for them.
constexpr int kRequestThreads = 2;
constexpr size_t kMaxWaitingRequests = 256;
// A new page answers its set-up at once; one that does not is given up and another
// opened, so that a page is back within seconds of its renderer's crash.
constexpr DWORD kSetUpCallMs = 4000;
constexpr int kSetUpAttempts = 3;
// Longer addresses on the virtual origin are not looked at.
constexpr size_t kMaxRequestUrlBytes = 16 * 1024;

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
        case kVisibilityMayHaveChanged:
            if (auto browser = BrowserOfWindow(window)) browser->OnVisibilityChanged();
            return 0;
        case WM_DESTROY:
            StopWatchingVisibility(window);
            if (auto browser = BrowserOfWindow(window)) browser->OnWindowDestroyed();
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

Browser::Browser(HWND window, int width, int height, std::string firstUrlUtf8)
    : EngineObject(LVB_CLASS_BROWSER), window_(window), width_(width), height_(height) {
    if (!firstUrlUtf8.empty()) NavigateUtf8("", std::move(firstUrlUtf8));
}

Browser::~Browser() { Shutdown(); }

HWND CreateBrowserWindow(HWND parent, int x, int y, int width, int height) {
    if (!lv::RegisterWindowClassOnce(kWindowClass, BrowserWindowProcedure, CS_HREDRAW | CS_VREDRAW)) return nullptr;
    HWND window = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height,
                                  parent, nullptr, lv::ThisModule(), nullptr);
    if (!window) {
        LV_LOG_LAST_ERROR("CreateWindowEx of the browser window");
        return nullptr;
    }
    WatchVisibility(window);
    return window;
}

void Browser::Begin() {
    decoder_ = std::thread([this] { DecodeLoop(); });
    navigator_ = std::thread([this] { NavigateLoop(); });
    requests_ = std::make_unique<RequestPool>(kRequestThreads, kMaxWaitingRequests,
                                              [this](const PausedRequest& request) { ServeRequest(request); });
}

void Browser::Shutdown() {
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        stopping_ = true;
    }
    frameArrived_.notify_all();
    if (decoder_.joinable()) decoder_.join();
    {
        std::lock_guard<std::mutex> guard(navigationLock_);
        navigatorStopping_ = true;
    }
    navigationWanted_.notify_all();
    if (navigator_.joinable()) navigator_.join();
    if (requests_) requests_->Stop();
    pageHost_.Shutdown();
}

bool Browser::OpenTarget(DevtoolsClient& client) {
    std::string oldTarget = targetId();
    if (!oldTarget.empty()) client.Send("Target.closeTarget", {{"targetId", oldTarget}});
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        targetId_.clear();
        sessionId_.clear();
        frames_.clear();
        contexts_.clear();
    }
    // No event of the old page reaches us from here on.
    endingUnansweringPage_ = false;
    screencasting_ = false;
    bool ok = false;
    // A window of its own: pages that are tabs of one window draw only while in front, and
    // the program shows one page per monitor at once.
    Json created = client.Call("Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}}, "", 15000, &ok);
    std::string target = TextOf(At(created, {"targetId"}));
    if (!ok || target.empty()) return false;
    Json attached = client.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, "", 15000, &ok);
    std::string session = TextOf(At(attached, {"sessionId"}));
    if (!ok || session.empty()) return false;
    std::lock_guard<std::mutex> guard(stateLock_);
    targetId_ = target;
    sessionId_ = session;
    mainFrameId_ = target;
    return true;
}

double Browser::PageScale() const { return lv::MonitorDpiOf(window_) / static_cast<double>(lv::kDesignDpi); }

bool Browser::SetUpPage(DevtoolsClient& client) {
    std::string session = sessionId();
    bool allOk = true;
    auto call = [&](const char* method, Json params = Json::object()) {
        bool ok = false;
        Json result = allOk ? client.Call(method, std::move(params), session, kSetUpCallMs, &ok) : Json();
        if (!ok && allOk) LV_LOG_ERROR("a new page does not answer %s", method);
        allOk = allOk && ok;
        return result;
    };
    // The page is laid out as a browser on this monitor would lay it out (a CSS pixel is
    // as large on screen), and its frames still come at the screen's own resolution.
    const double scale = PageScale();
    call("Emulation.setDeviceMetricsOverride", {{"width", std::max(1L, std::lround(width_ / scale))},
                                                {"height", std::max(1L, std::lround(height_ / scale))},
                                                {"deviceScaleFactor", scale},
                                                {"mobile", false}});
    call("Page.enable");
    call("Runtime.enable");
    // Every request of the page is looked at, so that none leaves for another origin.
    Json pattern = {{"urlPattern", "*"}, {"requestStage", "Request"}};
    call("Fetch.enable", {{"patterns", Json::array({std::move(pattern)})}});
    // New windows are attached paused, offered to the program and closed.
    call("Target.setAutoAttach", {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
    Json tree = call("Page.getFrameTree");
    const Json& mainFrame = At(tree, {"frameTree", "frame"});
    if (!TextOf(At(mainFrame, {"id"})).empty()) {
        std::lock_guard<std::mutex> guard(stateLock_);
        mainFrameId_ = TextOf(At(mainFrame, {"id"}));
        frames_[mainFrameId_] = FrameInfo{mainFrameId_, "", "", TextOf(At(mainFrame, {"url"}))};
    }
    return allOk;
}

bool Browser::ShutDown() {
    std::lock_guard<std::mutex> guard(frameLock_);
    return stopping_;
}

bool Browser::Attach(DevtoolsClient& client) {
    needsAttach_ = false;
    // A new page may get a renderer that has just died with the one it replaces (they
    // seldom die alone) and then never answers: it is closed and another one opened.
    for (int attempt = 1;; ++attempt) {
        if (ShutDown()) return true;
        if (!OpenTarget(client)) return false;
        if (ShutDown()) {
            // The window went while its page was being opened.
            client.Send("Target.closeTarget", {{"targetId", targetId()}});
            return true;
        }
        if (SetUpPage(client)) break;
        if (attempt == kSetUpAttempts) return false;
    }
    std::string url;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        url = mainUrl_;
    }
    pageHost_.OnNewSession();
    // A page given up is not loaded again until it is chosen again.
    if (!url.empty() && !heldBack_) SendToPage("Page.navigate", {{"url", url}});
    if (!reported_.exchange(true)) FireBrowserEvent(10, shared_from_this());
    return true;
}

void Browser::EndForMemory(uint64_t bytes) {
    if (heldBack_ || endingForMemory_.exchange(true)) return;
    LV_LOG_ERROR("the renderer of %s holds %llu MiB, over the bound of %llu MiB: the page is ended, its last picture "
                 "stays",
                 lv::Utf8ToSystem(mainUrl()).c_str(), static_cast<unsigned long long>(bytes >> 20),
                 static_cast<unsigned long long>(kRendererMemoryBound >> 20));
    SendToPage("Page.crash");
}

void Browser::ShowBlack() {
    blank_ = true;
    ClearToBlack();
}

void Browser::StartScreencastIfNeeded() {
    if (wallpaperPaused_) return KeepPausedPageFrozen();
    if (paused_ || sessionId().empty() || screencasting_.exchange(true)) return;
    {
        // Frames of an earlier screencast need no acknowledgement.
        std::lock_guard<std::mutex> guard(frameLock_);
        unacknowledged_.clear();
        awaitingPacedFrame_ = false;
        acknowledgeAtOnce_ = false;
        roundTripMs_ = 0;
        mayHaveLostFrame_ = false;
    }
    SendToPage("Page.startScreencast", {{"format", "jpeg"},
                                        {"quality", 75},
                                        {"maxWidth", width_},
                                        {"maxHeight", height_},
                                        {"everyNthFrame", 1}});
}

// A wallpaper nobody can see costs nothing: while the window (or a window it sits in)
// is hidden, the browser sends no frames.
void Browser::OnVisibilityChanged() {
    bool visible = IsWindowVisible(window_) != FALSE;
    if (!visible && !paused_) {
        paused_ = true;
        if (screencasting_.exchange(false)) SendToPage("Page.stopScreencast");
        pageHost_.SetPaused(PageHost::Pause::Hidden, true);
    } else if (visible && paused_) {
        paused_ = false;
        StartScreencastIfNeeded();
        pageHost_.SetPaused(PageHost::Pause::Hidden, false);
    }
}

void Browser::SendToPage(const std::string& method, Json params) {
    if (auto client = Runtime(); client && !sessionId().empty()) client->Send(method, std::move(params), sessionId());
}

// The host's commands go to whichever session the page has now: a restarted browser
// process gives it a new one.
// The reader thread cannot wait for a reply: it is the one that would read it.
bool Browser::SendForHost(const std::string& method, Json params, PageHost::Reply onReply) {
    auto client = Runtime();
    const std::string session = sessionId();
    if (!client || session.empty()) return false;
    client->Send(method, std::move(params), session, std::move(onReply));
    return !client->OnReaderThread();
}

Json Browser::CallPage(const std::string& method, Json params, bool* ok) {
    if (ok) *ok = false;
    auto client = Runtime();
    if (!client || sessionId().empty()) return Json();
    return client->Call(method, std::move(params), sessionId(), 10000, ok);
}

std::string Browser::VirtualUrlForFile(const std::string& fileUrl) {
    std::string virtualUrl;
    Site site = SiteForFileUrl(fileUrl, virtualUrl);
    std::lock_guard<std::mutex> guard(stateLock_);
    site_ = std::move(site);
    return virtualUrl;
}

void Browser::Navigate(const std::string& frameId, const std::string& ansiUrl) {
    NavigateUtf8(frameId, lv::SystemToUtf8(ansiUrl));
}

// The wallpaper's own project.json, served from its folder as its page would fetch it.
std::optional<std::string> Browser::ProjectText(const Site& site) {
    Answer answer = Serve(site, "https://" + site.host + "/project.json", "");
    if (answer.file || answer.status == 413) {
        LV_LOG_WARN("project.json is over %u bytes; its properties are not used", static_cast<unsigned>(kMaxProjectBytes));
        return std::nullopt;
    }
    if (answer.status != 200) return std::nullopt;
    return std::move(answer.body);
}

bool Browser::SetUserProperty(const std::string& pageUrl, const std::string& key, const std::string& valueJson) {
    std::string scheme = pageUrl.substr(0, 5);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    if (scheme != "file:" || key.empty()) return false;
    Json value = Json::parse(valueJson, nullptr, false);
    if (value.is_discarded() || !(value.is_primitive() && !value.is_null())) return false;
    std::string virtualUrl;
    pageHost_.SetUserValue(SiteForFileUrl(pageUrl, virtualUrl).host, key, value);
    return true;
}

void Browser::NavigateUtf8(const std::string& frameId, std::string url) {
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
    if (!isMain) {
        SendToPage("Page.navigate", {{"url", url}, {"frameId", frameId}});
        return;
    }
    Navigation next;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        mainUrl_ = url;
        reportedLeaving_ = reportedOutside_ = false;
        if (served) next.site = site_;
        // What the last page asked for and has not been answered yet is dropped.
        ++pageNumber_;
        // A choice starts afresh: a page given up before may be shown again.
        crashTimes_.clear();
        heldBack_ = false;
    }
    next.url = std::move(url);
    next.served = served;
    if (served) TheSupervisor().StartAfresh();
    // The caller (the panel) never waits for the page: the navigator thread does.
    {
        std::lock_guard<std::mutex> guard(navigationLock_);
        nextNavigation_ = std::move(next);
    }
    navigationWanted_.notify_one();
}

// The newest choice of page wins; the ones it overtook are dropped. A page that does not
// answer (a script that never returns) is not waited for: its renderer is ended and the
// choice opens in a fresh page, which the supervisor attaches and loads.
void Browser::NavigateLoop() {
    for (;;) {
        Navigation next;
        {
            std::unique_lock<std::mutex> guard(navigationLock_);
            navigationWanted_.wait(guard, [&] { return navigatorStopping_ || nextNavigation_.has_value(); });
            if (navigatorStopping_) return;
            next = std::move(*nextNavigation_);
            nextNavigation_.reset();
        }
        const bool answered =
            pageHost_.BeforeNavigation(next.site.host, next.served ? ProjectText(next.site) : std::nullopt);
        {
            std::lock_guard<std::mutex> guard(navigationLock_);
            if (nextNavigation_) continue;
        }
        if (!next.served && next.url == "about:blank") {
            ClosePage(answered);
        } else if (sessionId().empty()) {
            // No page open (closed while blank, or not yet attached): the supervisor opens
            // one and loads the choice.
            needsAttach_ = true;
            TheSupervisor().Wake();
        } else if (answered) {
            SendToPage("Page.navigate", {{"url", next.url}});
        } else {
            EndUnansweringPage();
        }
    }
}

// While no web wallpaper shows, no page is open: its renderer ends and the browser
// holds only what a browser without pages needs.
void Browser::ClosePage(bool answered) {
    std::string target;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        target = std::exchange(targetId_, std::string());
        frames_.clear();
        contexts_.clear();
    }
    if (target.empty()) return;
    // A renderer that does not answer might never let its page close.
    if (!answered) SendToPage("Page.crash");
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        sessionId_.clear();
    }
    screencasting_ = false;
    if (auto client = Runtime()) client->Send("Target.closeTarget", {{"targetId", target}});
}

void Browser::EndUnansweringPage() {
    LV_LOG_WARN("the page on show does not answer; its renderer is ended and %s opens in a fresh page",
                lv::Utf8ToSystem(mainUrl()).c_str());
    endingUnansweringPage_ = true;
    SendToPage("Page.crash");
    needsAttach_ = true;
    TheSupervisor().Wake();
}

std::string Browser::mainUrl() {
    std::lock_guard<std::mutex> guard(stateLock_);
    return mainUrl_;
}

bool Browser::Evaluate(const std::string& frameId, const std::string& utf8Code, Json& value) {
    Json params = {{"expression", utf8Code}, {"returnByValue", true}, {"awaitPromise", true}};
    if (!frameId.empty() && frameId != MainFrameId()) {
        std::lock_guard<std::mutex> guard(stateLock_);
        for (auto& [context, frame] : contexts_) {
            if (frame == frameId) {
                params["contextId"] = context;
                break;
            }
        }
    }
    bool ok = false;
    Json result = CallPage("Runtime.evaluate", std::move(params), &ok);
    if (!ok || !At(result, {"exceptionDetails"}).is_null()) return false;
    value = At(result, {"result", "value"});
    return !At(result, {"result"}).is_null() && TextOf(At(result, {"result", "type"})) != "undefined";
}

void Browser::Close() {
    // A window taken down with another process's window (its shell ended) was destroyed
    // without a WM_DESTROY here: nothing would end this browser otherwise.
    if (!IsWindow(window_)) {
        OnWindowDestroyed();
        return;
    }
    if (auto client = Runtime(); client && !targetId().empty())
        client->Send("Target.closeTarget", {{"targetId", targetId()}});
    PostMessageA(window_, WM_CLOSE, 0, 0);
}

void Browser::OnWindowDestroyed() {
    auto self = shared_from_this();
    if (auto client = Runtime(); client && !targetId().empty())
        client->Send("Target.closeTarget", {{"targetId", targetId()}});
    Shutdown();
    FireBrowserEvent(12, self);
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
        OnRequestPaused(params);
    } else if (method == "Page.javascriptDialogOpening") {
        OnDialog(params);
    } else if (method == "Inspector.targetCrashed") {
        OnRendererCrashed();
    } else if (method == "Target.attachedToTarget") {
        OnAttached(params);
    } else if (method == "Page.windowOpen") {
        OnWindowOpen(params);
    } else if (method == "Page.loadEventFired") {
        // Frames only come once a page has loaded.
        StartScreencastIfNeeded();
    } else if (method == "Page.frameNavigated") {
        const Json& frame = At(params, {"frame"});
        FrameInfo info{TextOf(At(frame, {"id"})), TextOf(At(frame, {"parentId"})), TextOf(At(frame, {"name"})),
                       TextOf(At(frame, {"url"}))};
        std::lock_guard<std::mutex> guard(stateLock_);
        if (info.parentId.empty()) mainFrameId_ = info.id;
        frames_[info.id] = std::move(info);
    } else if (method == "Page.frameDetached") {
        std::lock_guard<std::mutex> guard(stateLock_);
        frames_.erase(TextOf(At(params, {"frameId"})));
    } else if (method == "Page.frameStartedLoading") {
        if (TextOf(At(params, {"frameId"})) == MainFrameId()) loading_ = true;
    } else if (method == "Page.frameStoppedLoading") {
        std::string frameId = TextOf(At(params, {"frameId"}));
        if (frameId == MainFrameId()) loading_ = false;
        FireFrameEvent(14, shared_from_this(), frameId);
    } else if (method == "Runtime.executionContextCreated") {
        const Json& context = At(params, {"context"});
        std::string frameId = TextOf(At(context, {"auxData", "frameId"}));
        if (!FlagOf(At(context, {"auxData", "isDefault"}))) return;
        int id = IntegerOf(At(context, {"id"}));
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            contexts_[id] = frameId;
        }
        FireContextEvent(4, shared_from_this(), frameId, id);
    } else if (method == "Runtime.executionContextDestroyed") {
        int id = IntegerOf(At(params, {"executionContextId"}));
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
    const Json& info = At(params, {"targetInfo"});
    auto client = Runtime();
    if (!client) return;
    if (TextOf(At(info, {"type"})) != "page") {
        // Workers and out-of-process frames of the page itself: let them run.
        client->Send("Runtime.runIfWaitingForDebugger", Json::object(), TextOf(At(params, {"sessionId"})));
        return;
    }
    // A window the page opened: it never runs.
    client->Send("Target.closeTarget", {{"targetId", TextOf(At(info, {"targetId"}))}});
}

void Browser::OnWindowOpen(const Json& params) {
    // Without a user gesture the browser blocks the window, and so do we.
    if (!FlagOf(At(params, {"userGesture"}))) return;
    std::string url = TextOf(At(params, {"url"}));
    std::string scheme = url.substr(0, url.find(':') == std::string::npos ? 0 : url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    // Only web addresses are offered: a page must not be able to show local files.
    if (scheme == "http" || scheme == "https") FirePopupEvent(shared_from_this(), lv::Utf8ToSystem(url));
}

// No page can stop itself with a dialog: alerts are accepted, questions answered "no",
// and leaving a page is always allowed.
void Browser::OnDialog(const Json& params) {
    std::string type = TextOf(At(params, {"type"}));
    bool accept = type == "alert" || type == "beforeunload";
    SendToPage("Page.handleJavaScriptDialog", {{"accept", accept}});
}

// A page that crashes is loaded again, unless it has crashed three times in two minutes
// or was ended for its memory: then it is given up (only it) until it is chosen again.
void Browser::OnRendererCrashed() {
    needsAttach_ = true;
    // Ended by us because it did not answer: the next choice is on its way.
    if (endingUnansweringPage_.exchange(false)) return;
    if (endingForMemory_.exchange(false)) {
        heldBack_ = true;
    } else {
        const std::string url = lv::Utf8ToSystem(mainUrl());
        const auto now = std::chrono::steady_clock::now();
        size_t crashes;
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            while (!crashTimes_.empty() && now - crashTimes_.front() > Supervisor::kCrashWindow) crashTimes_.pop_front();
            crashTimes_.push_back(now);
            crashes = crashTimes_.size();
        }
        LV_LOG_WARN("the renderer of %s crashed (%u in two minutes)", url.c_str(), static_cast<unsigned>(crashes));
        if (static_cast<int>(crashes) >= Supervisor::kCrashesToGiveUp) {
            LV_LOG_ERROR("web wallpaper %s crashed %u times in two minutes; it stays black until it is chosen again",
                         url.c_str(), static_cast<unsigned>(crashes));
            heldBack_ = true;
            ShowBlack();
        }
    }
    TheSupervisor().ReportRendererCrash();
}

// On the reader thread: queued for the browser's own threads, or answered at once when
// it cannot be.
void Browser::OnRequestPaused(const Json& params) {
    PausedRequest request;
    request.requestId = TextOf(At(params, {"requestId"}));
    const std::string& url = At(params, {"request", "url"}).is_string()
                                 ? At(params, {"request", "url"}).get_ref<const std::string&>()
                                 : std::string();
    if (url.size() > kMaxRequestUrlBytes) return AnswerRequest(request.requestId, NotFound());
    bool onSite;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        onSite = IsOnSite(site_, url);
    }
    if (!onSite) return RefuseRequest(params);
    request.url = url;
    request.range = RangeHeader(At(params, {"request", "headers"}));
    request.page = pageNumber_;
    std::string requestId = request.requestId;
    if (!requests_ || !requests_->Offer(std::move(request))) AnswerRequest(requestId, Unavailable());
}

// A page reaches its own folder and nothing else: no local service, no other machine,
// no other wallpaper. A navigation of the whole page is cancelled rather than failed, so
// no error page replaces the wallpaper.
void Browser::RefuseRequest(const Json& params) {
    const std::string url = TextOf(At(params, {"request", "url"})).substr(0, 200);
    const bool leaving =
        TextOf(At(params, {"resourceType"})) == "Document" && TextOf(At(params, {"frameId"})) == MainFrameId();
    std::atomic<bool>& reported = leaving ? reportedLeaving_ : reportedOutside_;
    if (!reported.exchange(true)) {
        if (leaving)
            LV_LOG_WARN("a wallpaper page tried to leave its own origin for %s; it stays", lv::Utf8ToSystem(url).c_str());
        else
            LV_LOG_WARN("a wallpaper page asked for %s outside its own origin; refused", lv::Utf8ToSystem(url).c_str());
    }
    SendToPage("Fetch.failRequest", {{"requestId", TextOf(At(params, {"requestId"}))},
                                     {"errorReason", leaving ? "Aborted" : "BlockedByClient"}});
}

void Browser::DropRequest(const std::string& requestId) {
    SendToPage("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
}

void Browser::AnswerRequest(const std::string& requestId, lvb::Answer answer) {
    if (!answer.file) return SendToPage("Fetch.fulfillRequest", FulfilParams(requestId, std::move(answer)));
    // A whole file is read as it is written into its message, one such file at a time,
    // and given up as soon as its page is gone.
    std::lock_guard<std::mutex> guard(wholeFileLock_);
    const uint64_t page = pageNumber_;
    auto client = Runtime();
    const std::string session = sessionId();
    if (!client || session.empty()) return;
    Json params = FulfilParams(requestId, Answer{answer.status, answer.headers, {}, {}, 0});
    params.erase("body");
    const bool sent = client->SendWithTail(
        "Fetch.fulfillRequest", params, "body",
        [&](std::string& text) { return ReadBodyAsBase64(answer, text, [&] { return page == pageNumber_; }); }, session);
    if (!sent) DropRequest(requestId);
}

void Browser::ServeRequest(const PausedRequest& request) {
    if (request.page != pageNumber_) return DropRequest(request.requestId);
    Site site;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        site = site_;
    }
    lvb::Answer answer;
    try {
        answer = Serve(site, request.url, request.range);
    } catch (const std::bad_alloc&) {
        LV_LOG_ERROR("out of memory answering %s", request.requestId.c_str());
        answer = Unavailable();
    }
    AnswerRequest(request.requestId, std::move(answer));
}

// At most FrameRate() frames a second are drawn. Each turn the oldest waiting frame is
// acknowledged one round trip ahead, so the browser captures and encodes about one
// frame a turn and it arrives in time; a frame that comes early replaces the one
// waiting, so none is decoded only to be dropped. Begin-frame control of
// chromium-headless-shell costs the browser as much a frame and does not reach 30 frames
// a second at 1080p (bench/web/pacing_methods.py).
void Browser::OnScreencastFrame(const Json& params) {
    ++received_;
    const int frame = IntegerOf(At(params, {"sessionId"}));
    bool atOnce = false;
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        if (awaitingPacedFrame_) {
            awaitingPacedFrame_ = false;
            const double sample =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pacedAcknowledgedAt_).count();
            roundTripMs_ = roundTripMs_ == 0 ? sample : 0.8 * roundTripMs_ + 0.2 * sample;
            // Slower than a turn even when asked in time: let the browser run at its own rate.
            if (roundTripMs_ > 1000.0 / FrameRate()) acknowledgeAtOnce_ = true;
        }
        atOnce = acknowledgeAtOnce_;
        if (!atOnce) {
            if (!unacknowledged_.empty()) mayHaveLostFrame_ = true;
            unacknowledged_.push_back(frame);
        }
        pendingFrame_ = TextOf(At(params, {"data"}));
        pendingNumber_ = ++frameNumber_;
        hasPending_ = true;
    }
    if (atOnce) Acknowledge(frame);
    frameArrived_.notify_one();
}

void Browser::Acknowledge(int frame) { SendToPage("Page.screencastFrameAck", {{"sessionId", frame}}); }

// A new screencast starts with nothing in flight and sends the page as it is.
void Browser::RefreshScreencast() {
    if (!screencasting_.exchange(false)) return;  // stopped meanwhile: hidden or paused
    SendToPage("Page.stopScreencast");
    StartScreencastIfNeeded();
}

bool Browser::TakeFrame(std::unique_lock<std::mutex>& guard, std::string& data, uint64_t& number) {
    using namespace std::chrono;
    const auto interval = microseconds(1000000 / FrameRate());
    const auto due = lastTaken_ + interval;
    const auto lead = std::min(duration_cast<microseconds>(duration<double, std::milli>(roundTripMs_)), interval);
    frameArrived_.wait_until(guard, due - lead, [&] { return static_cast<bool>(stopping_); });
    if (stopping_) return false;
    if (!unacknowledged_.empty()) {
        const int frame = unacknowledged_.front();
        unacknowledged_.pop_front();
        pacedAcknowledgedAt_ = steady_clock::now();
        awaitingPacedFrame_ = true;
        guard.unlock();
        Acknowledge(frame);
        guard.lock();
    }
    frameArrived_.wait_until(guard, due, [&] { return static_cast<bool>(stopping_); });
    // A page that stops changing sends nothing more: when the browser may have thrown its
    // last frame away, one fresh frame is asked for after two quiet turns.
    while (!frameArrived_.wait_until(guard, due + 2 * interval, [&] { return hasPending_ || stopping_; }) &&
           mayHaveLostFrame_) {
        mayHaveLostFrame_ = false;
        guard.unlock();
        RefreshScreencast();
        guard.lock();
    }
    frameArrived_.wait(guard, [&] { return hasPending_ || stopping_; });
    if (stopping_) return false;
    // Keep the cadence, but after a pause or a slow frame start afresh rather than catch up.
    const auto now = steady_clock::now();
    lastTaken_ = now - due < interval ? due : now;
    data.swap(pendingFrame_);
    number = pendingNumber_;
    hasPending_ = false;
    return true;
}

namespace {
struct DecompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
}  // namespace

void Browser::DecodeLoop() {
    std::unique_ptr<void, DecompressorCloser> decompressor(tjInitDecompress());
    std::vector<uint32_t> decoded;
    for (;;) {
        std::string data;
        uint64_t number = 0;
        {
            std::unique_lock<std::mutex> guard(frameLock_);
            if (!TakeFrame(guard, data, number)) return;
        }
        if (blank_ || !decompressor) continue;
        const std::string jpeg = Base64Decode(data);
        const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
        const auto size = static_cast<unsigned long>(jpeg.size());
        int w = 0, h = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(decompressor.get(), bytes, size, &w, &h, &subsampling, &colourspace) != 0 || w <= 0 ||
            h <= 0 || w > 2 * width_ || h > 2 * height_) {
            continue;
        }
        decoded.resize(static_cast<size_t>(w) * h);
        // Straight into the display's layout: B, G, R and an unused byte.
        if (tjDecompress2(decompressor.get(), bytes, size, reinterpret_cast<unsigned char*>(decoded.data()), w, w * 4, h,
                          TJPF_BGRX, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
            continue;
        }
        if (blank_) continue;
        {
            std::lock_guard<std::mutex> guard(pixelLock_);
            shownNumber_ = number;
            pixels_.swap(decoded);
            pixelWidth_ = w;
            pixelHeight_ = h;
        }
        Draw();
        ++shown_;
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

void Browser::Draw() {
    HDC dc = GetDC(window_);
    if (!dc) return;
    Paint(dc);
    ReleaseDC(window_, dc);
    lv::RepaintTransparentWindowsAbove(window_);
}

void Browser::ClearToBlack() {
    {
        std::lock_guard<std::mutex> guard(pixelLock_);
        pixels_.clear();
    }
    Draw();
}

}  // namespace lvb
