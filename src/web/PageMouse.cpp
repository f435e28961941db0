#include "web/PageMouse.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Log.h"
#include "web/BridgeFunctions.h"
#include "web/BrowserEvents.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {

struct ButtonOf {
    WPARAM down, up;
    int button;    // LVB_BUTTON_*
    unsigned bit;  // in the DOM's buttons mask
};
constexpr ButtonOf kButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, LVB_BUTTON_LEFT, 1},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, LVB_BUTTON_RIGHT, 2},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, LVB_BUTTON_MIDDLE, 4},
};

bool ClassIs(HWND window, const char* name, bool prefixOnly) {
    char className[64] = {};
    if (!GetClassNameA(window, className, sizeof className)) return false;
    const size_t length = strlen(name);
    return (prefixOnly ? _strnicmp(className, name, length) : _stricmp(className, name)) == 0;
}

// Everything below runs on the watch's own thread, which the hook is called on.
class Watch {
public:
    Watch(int framesPerSecond, const std::atomic<HWND>& browserWindow)
        : frameMs_(framesPerSecond > 0 ? 1000 / framesPerSecond : 33), browserWindow_(browserWindow) {}

    void Run(std::promise<DWORD>* ready);
    void OnMouse(WPARAM message, const MSLLHOOKSTRUCT& info);
    void OnFrame();

private:
    void Send(int kind, POINT page, int button, int clicks = 0, int delta = 0);
    void QueueMove(POINT page);
    void Press(const ButtonOf& b, POINT page, const MSLLHOOKSTRUCT& info);
    void ReleaseAll();
    int HeldButton() const;

    const UINT frameMs_;
    const std::atomic<HWND>& browserWindow_;
    HWND browser_ = nullptr;  // the window the last event was meant for
    UINT_PTR frameTimer_ = 0;
    bool movePending_ = false;
    POINT pendingMove_{};
    POINT lastPage_{};
    unsigned held_ = 0;  // buttons the page was given as pressed
    // The last press, for double-clicks.
    int lastButton_ = 0;
    DWORD lastPressTime_ = 0;
    POINT lastPressPoint_{};
    int clicks_ = 0;
};

// The low-level hook is called with no object of ours: the one watch of the process.
std::atomic<Watch*> g_watch{nullptr};

LRESULT CALLBACK LowLevelMouse(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        if (Watch* watch = g_watch.load()) watch->OnMouse(message, *reinterpret_cast<const MSLLHOOKSTRUCT*>(data));
    }
    // Only watched: the event goes on to the desktop or whichever window it is for.
    return CallNextHookEx(nullptr, code, message, data);
}

void Watch::Run(std::promise<DWORD>* ready) {
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue, before anyone posts
    HHOOK hook = SetWindowsHookExA(WH_MOUSE_LL, LowLevelMouse, GetModuleHandleA(nullptr), 0);
    if (!hook) LV_LOG_LAST_ERROR("SetWindowsHookEx(WH_MOUSE_LL): the page gets no mouse");
    g_watch.store(this);
    ready->set_value(GetCurrentThreadId());
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd) OnFrame();
        else DispatchMessageA(&msg);
    }
    g_watch.store(nullptr);
    if (hook) UnhookWindowsHookEx(hook);
    if (frameTimer_) KillTimer(nullptr, frameTimer_);
    ReleaseAll();
}

void Watch::Send(int kind, POINT page, int button, int clicks, int delta) {
    BrowserObject browser = GetBrowserObject(browser_);
    if (browser.reference() == 0) return;
    bridge::lvbSendMouseEvent(browser.reference(), kind, page.x, page.y, button, static_cast<int>(held_), clicks, delta);
    lastPage_ = page;
}

int Watch::HeldButton() const {
    for (const ButtonOf& b : kButtons)
        if (held_ & b.bit) return b.button;
    return LVB_BUTTON_NONE;
}

// The first move goes at once; those that follow within a frame wait for its end, and
// only the last of them goes.
void Watch::QueueMove(POINT page) {
    if (frameTimer_) {
        pendingMove_ = page;
        movePending_ = true;
        return;
    }
    Send(LVB_MOUSE_MOVE, page, HeldButton());
    frameTimer_ = SetTimer(nullptr, 0, frameMs_, nullptr);
}

void Watch::OnFrame() {
    if (movePending_) {
        movePending_ = false;
        Send(LVB_MOUSE_MOVE, pendingMove_, HeldButton());
        return;
    }
    KillTimer(nullptr, frameTimer_);
    frameTimer_ = 0;
}

void Watch::Press(const ButtonOf& b, POINT page, const MSLLHOOKSTRUCT& info) {
    // The press carries its own place: a move still waiting is not needed.
    movePending_ = false;
    const bool again = b.button == lastButton_ && info.time - lastPressTime_ <= GetDoubleClickTime() &&
                       std::abs(info.pt.x - lastPressPoint_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(info.pt.y - lastPressPoint_.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    clicks_ = again ? clicks_ + 1 : 1;
    lastButton_ = b.button;
    lastPressTime_ = info.time;
    lastPressPoint_ = info.pt;
    held_ |= b.bit;
    Send(LVB_MOUSE_PRESS, page, b.button, clicks_);
}

void Watch::OnMouse(WPARAM message, const MSLLHOOKSTRUCT& info) {
    const HWND browser = browserWindow_.load();
    if (!browser) return;
    if (browser != browser_) {
        // Another browser (the shell restarted): what the old one held is gone with it.
        held_ = 0;
        browser_ = browser;
    }
    POINT page = info.pt;
    ScreenToClient(browser, &page);
    for (const ButtonOf& b : kButtons) {
        if (message == b.up && (held_ & b.bit)) {
            // A press the page was given is always ended, wherever the button comes up.
            held_ &= ~b.bit;
            Send(LVB_MOUSE_RELEASE, page, b.button, clicks_);
            return;
        }
    }
    if (!PointOverWallpaper(info.pt, browser)) return;
    for (const ButtonOf& b : kButtons) {
        if (message == b.down) return Press(b, page, info);
    }
    const int delta = static_cast<short>(HIWORD(info.mouseData));
    switch (message) {
    case WM_MOUSEMOVE: QueueMove(page); break;
    case WM_MOUSEWHEEL: Send(LVB_MOUSE_WHEEL, page, LVB_BUTTON_NONE, 0, delta); break;
    case WM_MOUSEHWHEEL: Send(LVB_MOUSE_HORIZONTAL_WHEEL, page, LVB_BUTTON_NONE, 0, delta); break;
    }
}

void Watch::ReleaseAll() {
    for (const ButtonOf& b : kButtons) {
        if (!(held_ & b.bit)) continue;
        held_ &= ~b.bit;
        Send(LVB_MOUSE_RELEASE, lastPage_, b.button, clicks_);
    }
}

}  // namespace

bool PointOverWallpaper(POINT point, HWND browserWindow) {
    RECT shown{};
    // A page whose window is hidden (with the host, or under the video) is not seen either.
    if (!browserWindow || !IsWindowVisible(browserWindow)) return false;
    if (!GetWindowRect(browserWindow, &shown) || !PtInRect(&shown, point)) return false;
    const HWND under = WindowFromPoint(point);
    if (!under) return false;
    const HWND root = GetAncestor(under, GA_ROOT);
    // The host's own top-level window, or one of the shell's desktop windows: the icon
    // layer in front of the wallpaper, or the desktop behind it.
    if (root == GetAncestor(browserWindow, GA_ROOT)) return true;
    return ClassIs(root, "Progman", false) || ClassIs(root, "WorkerW", true);
}

void PageMouse::Start(int framesPerSecond) {
    std::lock_guard<std::mutex> guard(lock_);
    if (thread_.joinable()) return;
    std::promise<DWORD> ready;
    std::future<DWORD> started = ready.get_future();
    auto watch = std::make_shared<Watch>(framesPerSecond, browserWindow_);
    thread_ = std::thread([watch, &ready] { watch->Run(&ready); });
    threadId_ = started.get();
}

void PageMouse::Stop() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!thread_.joinable()) return;
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    threadId_ = 0;
}

bool PageMouse::Runs() const {
    std::lock_guard<std::mutex> guard(lock_);
    return thread_.joinable();
}

}  // namespace lv
