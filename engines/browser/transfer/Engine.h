#pragma once
// The bridge's engine objects, the browser runtime and the browsers it shows.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Devtools.h"
#include "FileServer.h"
#include "Launcher.h"
#include "PageHost.h"
#include "RequestPool.h"
#include "lumivane_browser.h"

namespace lvb {

// Texts cross the interface in the system code page (lv::AnsiToUtf8 and back); the
// protocol speaks UTF-8.
// The two-call text protocol: size needed (length + 1, 0 for ""), copies when it fits.
int CopyText(const std::string& text, char* buffer, int size);

struct EngineObject {
    explicit EngineObject(int cls) : classNumber(cls) {}
    virtual ~EngineObject() = default;
    const int classNumber;
};

// References: one table, holds counted per reference.
uint32_t NewReference(std::shared_ptr<EngineObject> object);
std::shared_ptr<EngineObject> LookUp(uint32_t reference);
template <typename T>
std::shared_ptr<T> LookUpAs(uint32_t reference) {
    return std::dynamic_pointer_cast<T>(LookUp(reference));
}
int ReleaseReference(uint32_t reference);
int AddReference(uint32_t reference);
// Writes a new reference to object into a caller's wrapper (0 when object is null).
void HandOut(lvb_object* wrapper, std::shared_ptr<EngineObject> object);

void RegisterWrapperType(int classNumber, const void* type);

struct CommandLine : EngineObject {
    CommandLine() : EngineObject(LVB_CLASS_COMMAND_LINE) {}
    std::mutex lock;
    std::string program = "chromium";
    std::vector<std::pair<std::string, std::string>> switches;  // names without dashes, ANSI
    std::string Text();
    bool Has(const std::string& name);
    std::string Value(const std::string& name);
    void Add(const std::string& name, const std::string& value);
};

struct Request : EngineObject {
    Request() : EngineObject(LVB_CLASS_REQUEST) {}
    std::mutex lock;
    std::string url, method = "GET", referrer;  // ANSI
    std::map<std::string, std::string> headers;
    std::string postData;
    int resourceType = 0;
};

struct MenuModel : EngineObject {
    MenuModel() : EngineObject(LVB_CLASS_MENU_MODEL) {}
    struct Item {
        int type = 1;
        int commandId = 0;
        std::string label;
        int group = -1;
        bool visible = true, enabled = true, checked = false;
        std::shared_ptr<MenuModel> subMenu;
    };
    std::mutex lock;
    std::vector<Item> items;
};

struct MenuParams : EngineObject {
    MenuParams() : EngineObject(LVB_CLASS_MENU_PARAMS) {}
    int x = 0, y = 0, typeFlags = 0;
    std::string linkUrl, selectionText, unfilteredLinkUrl, sourceUrl, pageUrl, frameUrl, frameCharset;
};

class Browser;

struct AuthCallback : EngineObject {
    AuthCallback() : EngineObject(LVB_CLASS_AUTH_CALLBACK) {}
    std::weak_ptr<Browser> browser;
    std::string requestId;
    bool answered = false;
};

struct FileDialogCallback : EngineObject {
    FileDialogCallback() : EngineObject(LVB_CLASS_FILE_DIALOG_CALLBACK) {}
    bool answered = false;
    int selectedFilter = 0, fileList = 0;
};

struct TextValue : EngineObject {
    explicit TextValue(std::string t) : EngineObject(0), text(std::move(t)) {}
    std::string text;  // ANSI
};

struct FrameHandle : EngineObject {
    FrameHandle(std::shared_ptr<Browser> b, std::string id)
        : EngineObject(LVB_CLASS_FRAME), browser(std::move(b)), frameId(std::move(id)) {}
    std::shared_ptr<Browser> browser;
    std::string frameId;
};

struct ScriptContext : EngineObject {
    ScriptContext(std::shared_ptr<Browser> b, int id)
        : EngineObject(LVB_CLASS_SCRIPT_CONTEXT), browser(std::move(b)), contextId(id) {}
    std::shared_ptr<Browser> browser;
    int contextId;
};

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
    // Starts the browser's own threads (decoders, request pool).
    void Begin();
    // Stops and joins them. Idempotent; never on one of them.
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
    void Paint(HDC dc);
    // Stands aside: no frames, the page hidden and frozen (WallpaperPause.cpp).
    void SetWallpaperPaused(bool paused);
    // The user's value of a property of the wallpaper at a file address (UTF-8).
    bool SetUserProperty(const std::string& pageUrl, const std::string& key, const std::string& valueJson);
    void FrameStatistics(int& received, int& shown) { received = received_; shown = shown_; }

private:
    bool ShutDown();
    bool OpenTarget(DevtoolsClient& client);
    // False when the page did not answer every step.
    bool SetUpPage(DevtoolsClient& client);
    void StartScreencastIfNeeded();
    void KeepPausedPageFrozen();
    void OnScreencastFrame(const Json& params);
    void OnDialog(const Json& params);
    void OnRendererCrashed();
    void DecodeLoop();
    void NavigateLoop();
    void EndUnansweringPage();
    void ClosePage(bool answered);
    std::string mainUrl();
    // With frameLock_ held: acknowledges ahead, then waits for the frame's turn and a
    // frame; false when closed.
    bool TakeFrame(std::unique_lock<std::mutex>& guard, std::string& data, uint64_t& number);
    void Acknowledge(int frame);
    // Restarts a running screencast: the browser then sends the page as it is now.
    void RefreshScreencast();
    void Draw();
    void ClearToBlack();
    void OnRequestPaused(const Json& params);
    void RefuseRequest(const Json& params);
    void AnswerRequest(const std::string& requestId, lvb::Answer answer);
    void DropRequest(const std::string& requestId);
    void ServeRequest(const PausedRequest& request);
    void OnAttached(const Json& params);
    void OnWindowOpen(const Json& params);
    std::string VirtualUrlForFile(const std::string& fileUrl);
    std::optional<std::string> ProjectText(const Site& site);
    bool SendForHost(const std::string& method, Json params, PageHost::Reply onReply);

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
    std::atomic<bool> screencasting_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> wallpaperPaused_{false};
    std::atomic<bool> needsAttach_{true};
    std::atomic<bool> reported_{false};
    // The page on show has had a refusal logged: a navigation away, or any other request.
    std::atomic<bool> reportedLeaving_{false}, reportedOutside_{false};
    // The virtual origin of the page on show and the folder that answers it.
    Site site_;

    std::mutex frameLock_;
    std::condition_variable frameArrived_;
    std::string pendingFrame_;  // base64 JPEG, newest only
    bool hasPending_ = false;
    bool stopping_ = false;
    uint64_t frameNumber_ = 0, pendingNumber_ = 0;
    // Frames the browser sent and we have not acknowledged, oldest first. The browser
    // sends no more while frames wait for acknowledgement, so acknowledging one frame
    // per frame drawn, one round trip ahead of its turn, paces it.
    std::deque<int> unacknowledged_;
    std::chrono::steady_clock::time_point lastTaken_{};
    std::chrono::steady_clock::time_point pacedAcknowledgedAt_{};
    bool awaitingPacedFrame_ = false;
    double roundTripMs_ = 0;  // acknowledgement to the next frame, smoothed
    // The browser cannot make frames at the cap one at a time: it runs at its own rate
    // and the frames between two turns are dropped before decoding.
    bool acknowledgeAtOnce_ = false;
    // The browser sent a frame while another waited for acknowledgement, so it may have
    // reached its limit of frames in flight and thrown one away, never to send it: the
    // page's last picture may be missing until the screencast is restarted.
    bool mayHaveLostFrame_ = false;
    std::thread decoder_;
    // The main frame's next page, handed from the caller to the navigator thread.
    struct Navigation {
        std::string url;  // UTF-8, after mapping
        bool served = false;
        Site site;
    };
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
    std::unique_ptr<RequestPool> requests_;
    // Counts the main frame's pages; a request is answered only for the page that asked.
    std::atomic<uint64_t> pageNumber_{0};
    std::mutex wholeFileLock_;
    std::atomic<bool> blank_{true};
    std::mutex pixelLock_;
    std::vector<uint32_t> pixels_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    uint64_t shownNumber_ = 0;
    std::atomic<int> received_{0}, shown_{0};
    // The host interface of the pages: what each document is given and the sound capture.
    PageHost pageHost_{[this](const std::string& method, Json params, PageHost::Reply onReply) {
        return SendForHost(method, std::move(params), std::move(onReply));
    }};
};

// The most memory a page's renderer may hold (resident bytes under Wine, private bytes on
// Windows); above it the page is ended.
constexpr uint64_t kRendererMemoryBound = 1ull << 30;

// Frames drawn a second at most, for every browser: 1 to 60, 30 until set.
constexpr int kDefaultFrameRate = 30;
int SetFrameRate(int framesPerSecond);
int FrameRate();

// The shared runtime: one browser process for all browsers, started with the first
// browser, started again after a crash and ended with the last browser.
std::shared_ptr<DevtoolsClient> Runtime();
void SetSettings(const lvb_settings* settings, lvb_events* events);
// Fires the command-line event and gathers what the next browser process starts with.
LaunchOptions NextLaunchOptions();
// The runtime-ready event.
void ReportRuntimeReady();
void OnRuntimeEvent(const std::string& method, const Json& params, const std::string& sessionId);
std::vector<std::shared_ptr<Browser>> AllBrowsers();
std::shared_ptr<Browser> BrowserOfWindow(HWND window);
std::shared_ptr<Browser> BrowserOfSession(const std::string& sessionId);
void AddBrowser(std::shared_ptr<Browser> browser);
void RemoveBrowser(Browser* browser);
void SetProxy(const std::string& proxy);
void SetBrowserProgramForTesting(const std::string& unixPath);

// Events, one at a time, on engine threads. Object arguments become wrappers of the
// registered types for the duration of the call.
void FireBrowserEvent(int index, const std::shared_ptr<Browser>& browser);
void FireFrameEvent(int index, const std::shared_ptr<Browser>& browser, const std::string& frameId);
void FireContextEvent(int index, const std::shared_ptr<Browser>& browser, const std::string& frameId, int contextId);
int FirePopupEvent(const std::shared_ptr<Browser>& browser, const std::string& ansiUrl);
int FireCloseEvent(const std::shared_ptr<Browser>& browser);

HWND CreateBrowserWindow(HWND parent, int x, int y, int width, int height);

}  // namespace lvb
