#pragma once
// One browser: a window of ours on the caller's parent window, showing one page target
// of the shared browser process. Its screencast draws the page, its request server
// answers the page from the wallpaper's folder, its page host gives each document the
// host script interface, and its navigator thread loads the caller's choices.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Devtools.h"
#include "Engine.h"
#include "FileServer.h"
#include "PageHost.h"
#include "RequestServer.h"
#include "Screencast.h"

namespace lvb {

struct FrameInfo {
    std::string id, parentId, name, url;  // UTF-8
};

class Browser : public EngineObject, public std::enable_shared_from_this<Browser> {
public:
    Browser(HWND window, int width, int height, std::string firstUrlUtf8);
    ~Browser() override;  // Shutdown()

    HWND window() const { return window_; }
    // CSS pixels per device pixel are 1 / this: the page is laid out as on this monitor.
    double PageScale() const;
    // Starts the browser's navigator thread (the screencast and the request server run
    // their own from construction).
    void Begin();
    // Stops and joins every thread of the browser. Idempotent; never on one of them.
    void Shutdown();
    // On the supervisor's thread: opens a fresh page target on the connected browser
    // process, loads the page that was showing and, the first time, reports the browser.
    bool Attach(DevtoolsClient& client);
    bool NeedsAttach() const { return needsAttach_; }
    void MarkForAttach() { needsAttach_ = true; }
    // The browser process gave up: the surface stays black.
    void ShowBlack();

    // Sending operations: safe everywhere.
    void Navigate(const std::string& frameId, const std::string& ansiUrl);
    void NavigateUtf8(const std::string& frameId, std::string url);
    void SendToPage(const std::string& method, Json params = Json::object());
    // Waiting operation: empty/false on the reader thread.
    bool Evaluate(const std::string& frameId, const std::string& utf8Code, Json& value);
    Json CallPage(const std::string& method, Json params = Json::object(), bool* ok = nullptr);
    void Close();
    void OnWindowDestroyed();
    // Its renderer holds more than kRendererMemoryBound: the page is ended and not loaded
    // again; its last picture stays.
    void EndForMemory(uint64_t bytes);
    // On the window's thread, when it or a window it sits in was shown or hidden.
    void OnVisibilityChanged();

    std::string MainFrameId();
    std::vector<FrameInfo> Frames();
    bool FindFrame(const std::string& id, FrameInfo& info);
    bool IsLoading() { return loading_; }
    std::atomic<double> zoomLevel{0};

    void OnEvent(const std::string& method, const Json& params);
    std::string sessionId() {
        std::lock_guard<std::mutex> guard(stateLock_);
        return sessionId_;
    }
    std::string targetId() {
        std::lock_guard<std::mutex> guard(stateLock_);
        return targetId_;
    }
    void Paint(HDC dc) { screencast_.Paint(dc); }
    // Stands aside: no frames, the page hidden and frozen (WallpaperPause.cpp).
    void SetWallpaperPaused(bool paused);
    // The user's value of a property of the wallpaper at a file address (UTF-8).
    bool SetUserProperty(const std::string& pageUrl, const std::string& key, const std::string& valueJson);
    void FrameStatistics(int& received, int& shown) const { screencast_.Statistics(received, shown); }

private:
    bool ShutDown();
    bool OpenTarget(DevtoolsClient& client);
    // False when the page did not answer every step.
    bool SetUpPage(DevtoolsClient& client);
    void StartScreencastIfNeeded();
    void KeepPausedPageFrozen();
    void OnDialog(const Json& params);
    void OnRendererCrashed();
    void NavigateLoop();
    void EndUnansweringPage();
    void ClosePage(bool answered);
    std::string mainUrl();
    void OnAttached(const Json& params);
    void OnWindowOpen(const Json& params);
    // The page's address on the virtual origin of the folder a file address names; site
    // receives that origin.
    std::string VirtualUrlForFile(const std::string& fileUrl, Site& site);
    std::optional<std::string> ProjectText(const Site& site);
    bool SendForHost(const std::string& method, Json params, PageHost::Reply onReply);
    bool SendWithBody(const Json& params, const std::function<bool(std::string& text)>& appendBody);

    HWND window_;
    int width_, height_;
    std::string targetId_, sessionId_;
    std::mutex stateLock_;
    std::map<std::string, FrameInfo> frames_;
    std::map<int, std::string> contexts_;  // execution context -> frame
    std::string mainFrameId_;
    // The page the main frame shows (UTF-8, after mapping), loaded again after a crash.
    std::string mainUrl_;
    std::atomic<bool> loading_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> wallpaperPaused_{false};
    std::atomic<bool> needsAttach_{true};
    std::atomic<bool> reported_{false};
    std::atomic<bool> stopping_{false};

    // The main frame's next page, handed from the caller to the navigator thread.
    struct Navigation {
        std::string url;  // UTF-8, after mapping
        bool served = false;
        Site site;
    };
    bool NavigationStarted(const Navigation& next);
    std::mutex navigationLock_;
    std::condition_variable navigationWanted_;
    std::optional<Navigation> nextNavigation_;
    bool navigatorStopping_ = false;
    std::thread navigator_;
    // The page's renderer is being ended because it did not answer, or for its memory.
    std::atomic<bool> endingUnansweringPage_{false}, endingForMemory_{false};
    // The page on show was given up: it is not loaded again until it is chosen again.
    std::atomic<bool> heldBack_{false};
    std::deque<std::chrono::steady_clock::time_point> crashTimes_;  // of the page on show
    // Dialogs of the page's session opened and not yet closed (on the reader thread).
    std::atomic<int> openDialogs_{0};

    Screencast screencast_{window_, width_, height_,
                           Screencast::Page{[this](const std::string& method, Json params) {
                                                SendToPage(method, std::move(params));
                                            },
                                            [this] { StartScreencastIfNeeded(); }}};
    RequestServer requests_{RequestServer::Page{
        [this](const std::string& method, Json params) { SendToPage(method, std::move(params)); },
        [this](const Json& params, const std::function<bool(std::string&)>& appendBody) {
            return SendWithBody(params, appendBody);
        },
        [this] { return MainFrameId(); }}};
    // The host interface of the pages: what each document is given and the sound capture.
    PageHost pageHost_{[this](const std::string& method, Json params, PageHost::Reply onReply) {
        return SendForHost(method, std::move(params), std::move(onReply));
    }};
};

// The most memory a page's renderer may hold (resident bytes under Wine, private bytes on
// Windows); above it the page is ended.
constexpr uint64_t kRendererMemoryBound = 1ull << 30;

}  // namespace lvb
