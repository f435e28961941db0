#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#include "Browser.h"
#include "FileServer.h"
#include "Supervisor.h"
#include "VisibilityWatch.h"
#include "base/Dpi.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/WineShim.h"
#include "base/Window.h"

namespace lvb {

namespace {

const char kWindowClass[] = "LumivaneBrowserWindow";
// A new page answers its set-up at once; one that does not is given up and another
// opened, so that a page is back within seconds of its renderer's crash.
constexpr DWORD kSetUpCallMs = 4000;
constexpr int kSetUpAttempts = 3;
// The page on show lets the next one in within this (the browser answers a navigation
// once it has started); one that does not, stuck in a dialog or an unload handler, is
// ended like a page that does not answer.
constexpr std::chrono::milliseconds kNavigationStartMs{8000};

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

void Browser::Begin() { navigator_ = std::thread([this] { NavigateLoop(); }); }

void Browser::Shutdown() {
    stopping_ = true;
    screencast_.Shutdown();
    {
        std::lock_guard<std::mutex> guard(navigationLock_);
        navigatorStopping_ = true;
    }
    navigationWanted_.notify_all();
    if (navigator_.joinable()) navigator_.join();
    requests_.Stop();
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
    openDialogs_ = 0;
    screencast_.Forget();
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

bool Browser::ShutDown() { return stopping_; }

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
    if (!reported_.exchange(true)) FireBrowserEvent(LVB_EVENT_BROWSER_CREATED, shared_from_this());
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

void Browser::ShowBlack() { screencast_.ShowBlack(); }

void Browser::StartScreencastIfNeeded() {
    if (wallpaperPaused_) return KeepPausedPageFrozen();
    if (paused_ || sessionId().empty()) return;
    screencast_.Start();
}

// A wallpaper nobody can see costs nothing: while the window (or a window it sits in)
// is hidden, the browser sends no frames.
void Browser::OnVisibilityChanged() {
    bool visible = IsWindowVisible(window_) != FALSE;
    if (!visible && !paused_) {
        paused_ = true;
        screencast_.Stop();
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

std::string Browser::VirtualUrlForFile(const std::string& fileUrl, Site& site) {
    std::string virtualUrl;
    site = SiteForFileUrl(fileUrl, virtualUrl);
    requests_.SetSite(site);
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
    Site site;
    if (url.empty()) {
        if (isMain) screencast_.ShowBlack();
        url = "about:blank";
    } else {
        std::string scheme = url.substr(0, 5);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
        served = scheme == "file:";
        if (served) url = VirtualUrlForFile(url, site);
        if (isMain) screencast_.ShowFrames();
    }
    if (!isMain) {
        SendToPage("Page.navigate", {{"url", url}, {"frameId", frameId}});
        return;
    }
    Navigation next;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        mainUrl_ = url;
        // A choice starts afresh: a page given up before may be shown again.
        crashTimes_.clear();
        heldBack_ = false;
    }
    // What the last page asked for and has not been answered yet is dropped.
    requests_.NewPage();
    next.url = std::move(url);
    next.served = served;
    next.site = std::move(site);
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
        } else if (!answered || !NavigationStarted(next)) {
            EndUnansweringPage();
        }
    }
}

// Navigates the main frame to the choice and waits for the browser's answer. False when
// the page on show did not let it in: no answer in time, or (for a wallpaper, whose
// document is always served) the navigation was cancelled, by the page's unload handler
// or a navigation of its own. True too when another choice or the end came meanwhile.
bool Browser::NavigationStarted(const Navigation& next) {
    auto client = Runtime();
    const std::string session = sessionId();
    if (!client || session.empty()) return true;
    struct Outcome {
        bool answered = false;
        std::string errorText;
    };
    auto outcome = std::make_shared<Outcome>();
    std::weak_ptr<Browser> browser = weak_from_this();
    client->Send("Page.navigate", {{"url", next.url}}, session, [browser, outcome](const Json& result, bool ok) {
        auto self = browser.lock();
        if (!self) return;
        std::lock_guard<std::mutex> guard(self->navigationLock_);
        outcome->answered = true;
        outcome->errorText = ok ? TextOf(At(result, {"errorText"})) : "no answer";
        self->navigationWanted_.notify_all();
    });
    std::unique_lock<std::mutex> guard(navigationLock_);
    navigationWanted_.wait_for(guard, kNavigationStartMs,
                               [&] { return outcome->answered || navigatorStopping_ || nextNavigation_.has_value(); });
    if (navigatorStopping_ || nextNavigation_) return true;
    if (!outcome->answered) {
        LV_LOG_WARN("the page on show did not let %s in within %lld ms", lv::Utf8ToSystem(next.url).c_str(),
                    static_cast<long long>(kNavigationStartMs.count()));
        return false;
    }
    if (!next.served || outcome->errorText.empty()) return true;
    LV_LOG_WARN("the page on show did not let %s in (%s)", lv::Utf8ToSystem(next.url).c_str(),
                outcome->errorText.c_str());
    return false;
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
    screencast_.Forget();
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
    FireBrowserEvent(LVB_EVENT_BROWSER_GONE, self);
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
        screencast_.OnFrame(params);
    } else if (method == "Fetch.requestPaused") {
        requests_.OnRequestPaused(params);
    } else if (method == "Page.javascriptDialogOpening") {
        OnDialog(params);
    } else if (method == "Page.javascriptDialogClosed") {
        if (openDialogs_ > 0) --openDialogs_;
    } else if (method == "Inspector.targetCrashed") {
        OnRendererCrashed();
    } else if (method == "Target.attachedToTarget") {
        OnAttached(params);
    } else if (method == "Page.windowOpen") {
        OnWindowOpen(params);
    } else if (method == "Page.loadEventFired") {
        // Frames only come once a page has loaded. Each page gets a screencast of its own,
        // so that frames the page before left in flight cannot hold back its first one.
        screencast_.Stop();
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
        FireFrameEvent(LVB_EVENT_FRAME_LOADED, shared_from_this(), frameId);
    } else if (method == "Runtime.executionContextCreated") {
        const Json& context = At(params, {"context"});
        std::string frameId = TextOf(At(context, {"auxData", "frameId"}));
        if (!FlagOf(At(context, {"auxData", "isDefault"}))) return;
        int id = IntegerOf(At(context, {"id"}));
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            contexts_[id] = frameId;
        }
        FireContextEvent(LVB_EVENT_CONTEXT_CREATED, shared_from_this(), frameId, id);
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
        FireContextEvent(LVB_EVENT_CONTEXT_RELEASED, shared_from_this(), frameId, id);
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
// and leaving a page is always allowed. A dialog the old document opens while the next
// one is about to take its place cannot be answered (the browser is between the two
// documents) and would hold both until the browser gives up on the commit, half a
// minute later: that page is ended and the choice opens in a fresh one.
void Browser::OnDialog(const Json& params) {
    ++openDialogs_;
    const std::string type = TextOf(At(params, {"type"}));
    const bool accept = type == "alert" || type == "beforeunload";
    auto client = Runtime();
    const std::string session = sessionId();
    if (!client || session.empty()) return;
    std::weak_ptr<Browser> browser = weak_from_this();
    std::weak_ptr<DevtoolsClient> sentBy = client;
    client->Send("Page.handleJavaScriptDialog", {{"accept", accept}}, session,
                 [browser, sentBy, session](const Json&, bool ok) {
                     auto self = browser.lock();
                     auto connection = sentBy.lock();
                     // Answered, closed meanwhile, a page already gone, or a browser that went.
                     if (ok || !self || !connection || !connection->Connected() || self->openDialogs_ == 0 ||
                         self->sessionId() != session)
                         return;
                     LV_LOG_WARN("the browser refused the answer to a dialog of the page on show");
                     self->EndUnansweringPage();
                 });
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

// A fulfilment whose body is written straight into the message on the pipe.
bool Browser::SendWithBody(const Json& params, const std::function<bool(std::string& text)>& appendBody) {
    auto client = Runtime();
    const std::string session = sessionId();
    return client && !session.empty() && client->SendWithTail("Fetch.fulfillRequest", params, "body", appendBody, session);
}

}  // namespace lvb
