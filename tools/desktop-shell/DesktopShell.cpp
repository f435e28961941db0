// A stand-in for the Windows shell's desktop windows, which Wine does not have:
// "Progman" with its icon view "SHELLDLL_DefView", and the worker windows the shell
// creates when it is sent 0x052C. The layout is chosen on the command line. Like the
// shell, every start (a first one, one after a crash, a restart) broadcasts
// "TaskbarCreated" once its windows exist.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellProtocol.h"
#include "base/Handles.h"
#include "base/Window.h"
#include "desktop/ShellShim.h"

namespace desktopshell {
namespace {

using lv::kSplitDesktopMessage;
constexpr COLORREF kColourKey = RGB(255, 0, 255);
constexpr DWORD kSilentWaitMs = 20000;
constexpr UINT_PTR kRestackTimer = 1;
constexpr UINT_PTR kLateCoverTimer = 2;
constexpr UINT kLateCoverDelayMs = 600;
// The X server may show a new window late on a busy machine: the stack is put right often
// over the two seconds after anything moved it, and now and then for eight more (on two
// busy cores the notification window was seen under the new desktop after those two
// seconds, and stayed there until something raised it again).
constexpr UINT kRestackDelayMs = 100;
constexpr int kRestackTicks = 20;
constexpr UINT kLateRestackDelayMs = 1000;
constexpr int kLateRestackTicks = 8;

enum class Layout { Classic, Win24H2, TwoWorkers, WorkerThenProgman, WorkerLast, LowercaseClass, SuffixedClass, Grandchild, LateCover, Silent };

// What a window of the stand-in is; it decides how the window paints.
enum class Role { Progman, IconView, EmptyIconView, IconWorker, CoverWorker, ChildWorker, Holder };

class ShellWindow : public lv::WindowBase<ShellWindow> {
public:
    explicit ShellWindow(Role role) : role_(role) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC Procedure() { return StaticProcedure; }

private:
    void OnPaint();
    LRESULT OnWindowPosChanging(WINDOWPOS* pos);
    void OnWindowPosChanged(const WINDOWPOS* pos);
    void OnIconClick(LPARAM lParam, bool open);
    Role role_;
    int selected_ = -1;
};

class Shell {
public:
    explicit Shell(Layout layout) : layout_(layout) {}
    void Create();
    void Destroy();
    void Restart();
    void AnnounceStart();
    LRESULT OnSplitRequest();
    bool quitRequested() const { return quitRequested_; }
    bool arranging() const { return arranging_; }
    void OnRestackTimer();
    // A desktop still being built that shows its empty worker again after the program hid it.
    void OnLateCoverTimer();
    // Puts the stack right again over the next ten seconds.
    void RestackSoon();
    // Monitors came, went or changed size: the desktop windows cover the new virtual screen.
    void FollowDisplay();
    HANDLE quitEvent = nullptr;

private:
    HWND CreateTopLevel(const char* className, const char* title, Role role, DWORD style, DWORD exStyle);
    HWND CreateChild(HWND parent, const char* className, Role role, DWORD exStyle);
    void StackAtBottom(const std::vector<HWND>& topToBottom);
    void PutAtBottom();
    void SplitClassic(const char* iconWorkerClass, const char* coverClass);

    Layout layout_;
    int restackTicksLeft_ = 0;
    std::vector<std::unique_ptr<ShellWindow>> windows_;
    std::vector<HWND> topLevels_;  // created windows, Progman last
    HWND progman_ = nullptr;
    HWND iconView_ = nullptr;
    bool split_ = false;
    HWND lateCover_ = nullptr;
    bool quitRequested_ = false;
    bool arranging_ = false;
    std::vector<HWND> stack_;  // the shell's top-level windows, top to bottom
};

Shell* g_shell = nullptr;
UINT g_restartMessage = 0;
UINT g_quitMessage = 0;

const char* kIconCaptions[kIconCount] = {"此电脑", "回收站", "文档", "Lumivane"};

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    lv::UniqueBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.get());
}

// The shell's desktop windows span the whole virtual screen, every monitor.
RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

BOOL CALLBACK AppendMonitorCorner(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        reinterpret_cast<std::vector<POINT>*>(list)->push_back(POINT{info.rcMonitor.left, info.rcMonitor.top});
    return TRUE;
}

// Where each monitor's column of icons begins, in the icon view's client coordinates.
std::vector<POINT> IconColumnOrigins() {
    std::vector<POINT> corners;
    EnumDisplayMonitors(nullptr, nullptr, AppendMonitorCorner, reinterpret_cast<LPARAM>(&corners));
    const RECT screen = VirtualScreen();
    for (POINT& corner : corners) {
        corner.x -= screen.left;
        corner.y -= screen.top;
    }
    if (corners.empty()) corners.push_back(POINT{0, 0});
    return corners;
}

// The primary monitor's top-left corner is the screen's origin.
POINT PrimaryIconOrigin() {
    const RECT screen = VirtualScreen();
    return POINT{-screen.left, -screen.top};
}

void DrawIcon(HDC dc, int index, POINT origin) {
    RECT picture = IconPicture(index);
    OffsetRect(&picture, origin.x, origin.y);
    lv::UniqueBrush body(CreateSolidBrush(kPictureColour));
    lv::UniquePen edge(CreatePen(PS_SOLID, 1, RGB(150, 105, 10)));
    {
        lv::SelectObjectScope brush(dc, body.get());
        lv::SelectObjectScope pen(dc, edge.get());
        RoundRect(dc, picture.left, picture.top + 8, picture.right, picture.bottom, 8, 8);
    }
    RECT tab{picture.left + 2, picture.top + 2, picture.left + 22, picture.top + 10};
    FillColour(dc, tab, RGB(210, 150, 20));

    RECT cell = IconCell(index);
    OffsetRect(&cell, origin.x, origin.y);
    RECT caption{cell.left, picture.bottom + 4, cell.right, cell.bottom};
    lv::UniqueFont font(CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                                    0, "Microsoft YaHei"));
    lv::SelectObjectScope useFont(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    RECT shadow = caption;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, kIconCaptions[index], -1, &shadow, DT_CENTER | DT_TOP | DT_SINGLELINE);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextA(dc, kIconCaptions[index], -1, &caption, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

LRESULT ShellWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;  // everything is drawn in OnPaint
    case WM_PAINT: OnPaint(); return 0;
    case WM_WINDOWPOSCHANGING: return OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<const WINDOWPOS*>(lParam)); break;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (role_ == Role::IconView) { OnIconClick(lParam, message == WM_LBUTTONDBLCLK); return 0; }
        break;
    case WM_TIMER:
        if (role_ == Role::Progman && wParam == kRestackTimer && g_shell) g_shell->OnRestackTimer();
        if (role_ == Role::Progman && wParam == kLateCoverTimer && g_shell) g_shell->OnLateCoverTimer();
        return 0;
    case kSplitDesktopMessage:
        if (role_ == Role::Progman && g_shell) return g_shell->OnSplitRequest();
        break;
    case WM_DISPLAYCHANGE:
        if (role_ == Role::Progman && g_shell) g_shell->FollowDisplay();
        break;
    case WM_CLOSE:
        if (role_ == Role::Progman) { PostQuitMessage(0); return 0; }
        break;
    }
    if (role_ == Role::Progman && message != 0) {
        // Restarting destroys this very window, so it runs from the message loop.
        if (message == g_restartMessage) { PostThreadMessageA(GetCurrentThreadId(), g_restartMessage, 0, 0); return 0; }
        if (message == g_quitMessage) { PostQuitMessage(0); return 0; }
    }
    return DefaultProcedure(message, wParam, lParam);
}

// A click selects the icon under it (or none); a double-click opens it, which is counted.
void ShellWindow::OnIconClick(LPARAM lParam, bool open) {
    const POINT origin = PrimaryIconOrigin();
    const POINT point{static_cast<short>(LOWORD(lParam)) - origin.x, static_cast<short>(HIWORD(lParam)) - origin.y};
    int hit = -1;
    for (int i = 0; i < kIconCount; ++i) {
        RECT cell = IconCell(i);
        if (PtInRect(&cell, point)) hit = i;
    }
    if (open && hit >= 0) {
        const auto opened = reinterpret_cast<INT_PTR>(GetPropA(hwnd_, kOpenedIconsProperty));
        SetPropA(hwnd_, kOpenedIconsProperty, reinterpret_cast<HANDLE>(opened + 1));
    }
    if (hit == selected_) return;
    selected_ = hit;
    SetPropA(hwnd_, kSelectedIconProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(hit + 1)));
    // The window the view sits in paints the ground under the old frame (the colour key
    // of the icon worker, which shows the wallpaper through it), then the view its icons.
    RedrawWindow(GetAncestor(hwnd_, GA_PARENT), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ShellWindow::OnPaint() {
    lv::PaintScope paint(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    switch (role_) {
    case Role::Progman:
    case Role::ChildWorker: FillColour(paint.dc(), client, kDesktopColour); break;
    case Role::CoverWorker: FillColour(paint.dc(), client, kCoverColour); break;
    // The icon worker is see-through wherever the icon view draws nothing.
    case Role::IconWorker: FillColour(paint.dc(), client, kColourKey); break;
    case Role::IconView:
        if (selected_ >= 0) {
            RECT cell = IconCell(selected_);
            const POINT first = PrimaryIconOrigin();
            OffsetRect(&cell, first.x, first.y);
            lv::UniqueBrush frame(CreateSolidBrush(kSelectionColour));
            FrameRect(paint.dc(), &cell, frame.get());
            InflateRect(&cell, -1, -1);
            FrameRect(paint.dc(), &cell, frame.get());
        }
        // Every monitor shows the icons in its own top-left corner; the selection is
        // the primary monitor's.
        for (POINT origin : IconColumnOrigins())
            for (int i = 0; i < kIconCount; ++i) DrawIcon(paint.dc(), i, origin);
        break;
    case Role::EmptyIconView:
    case Role::Holder: break;
    }
}

// The desktop windows stay below every other window, as the real ones do.
LRESULT ShellWindow::OnWindowPosChanging(WINDOWPOS* pos) {
    bool topLevel = GetAncestor(hwnd_, GA_PARENT) == GetDesktopWindow();
    if (topLevel && !(pos->flags & SWP_NOZORDER) && !(g_shell && g_shell->arranging())) pos->flags |= SWP_NOZORDER;
    return 0;
}

// A desktop window shown, hidden or moved by someone else (a program hiding the empty
// worker, say, which a busy machine delivers late) is mapped or raised on the X server
// again: the windows above it are put back above it.
void ShellWindow::OnWindowPosChanged(const WINDOWPOS* pos) {
    constexpr UINT kNoChange = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
    const bool changed = (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) || (pos->flags & kNoChange) != kNoChange;
    if (!changed || !g_shell || g_shell->arranging()) return;
    if (GetAncestor(hwnd_, GA_PARENT) == GetDesktopWindow()) g_shell->RestackSoon();
}

HWND Shell::CreateTopLevel(const char* className, const char* title, Role role, DWORD style, DWORD exStyle) {
    lv::RegisterWindowClassOnce(className, ShellWindow::Procedure(), 0);
    auto window = std::make_unique<ShellWindow>(role);
    const RECT screen = VirtualScreen();
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | exStyle, className, title,
                                WS_POPUP | style, screen.left, screen.top, screen.right - screen.left,
                                screen.bottom - screen.top, nullptr, nullptr, GetModuleHandleA(nullptr), window.get());
    windows_.push_back(std::move(window));
    topLevels_.insert(topLevels_.begin(), hwnd);
    return hwnd;
}

HWND Shell::CreateChild(HWND parent, const char* className, Role role, DWORD exStyle) {
    lv::RegisterWindowClassOnce(className, ShellWindow::Procedure(), CS_DBLCLKS);
    auto window = std::make_unique<ShellWindow>(role);
    RECT client{};
    GetClientRect(parent, &client);
    HWND hwnd = CreateWindowExA(exStyle, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right,
                                client.bottom, parent, nullptr, GetModuleHandleA(nullptr), window.get());
    windows_.push_back(std::move(window));
    return hwnd;
}

BOOL CALLBACK AppendOtherWindow(HWND window, LPARAM list) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != GetCurrentProcessId() && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Visible top-level windows of other processes, bottom first.
std::vector<HWND> OtherWindowsBottomFirst() {
    std::vector<HWND> windows;
    EnumWindows(AppendOtherWindow, reinterpret_cast<LPARAM>(&windows));
    return std::vector<HWND>(windows.rbegin(), windows.rend());
}

void Shell::PutAtBottom() {
    arranging_ = true;
    for (HWND window : stack_) {
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    arranging_ = false;
    // Without a window manager Wine only ever raises an X window, and X puts a newly
    // mapped one on top: the windows that were there before are raised again, in their
    // order, so that the screen shows them above the desktop as their Z order says.
    for (HWND window : OtherWindowsBottomFirst()) {
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
}

void Shell::StackAtBottom(const std::vector<HWND>& topToBottom) {
    stack_ = topToBottom;
    PutAtBottom();
    // Wine raises a newly mapped window again once the X server has shown it.
    RestackSoon();
}

void Shell::RestackSoon() {
    if (!progman_) return;
    restackTicksLeft_ = kRestackTicks + kLateRestackTicks;
    SetTimer(progman_, kRestackTimer, kRestackDelayMs, nullptr);
}

void Shell::OnRestackTimer() {
    --restackTicksLeft_;
    if (restackTicksLeft_ <= 0) KillTimer(progman_, kRestackTimer);
    else if (restackTicksLeft_ == kLateRestackTicks) SetTimer(progman_, kRestackTimer, kLateRestackDelayMs, nullptr);
    PutAtBottom();
}

void Shell::Create() {
    split_ = false;
    progman_ = CreateTopLevel("Progman", "Program Manager", Role::Progman, WS_CLIPCHILDREN, 0);
    iconView_ = CreateChild(progman_, "SHELLDLL_DefView", Role::IconView, WS_EX_TRANSPARENT);
    ShowWindow(progman_, SW_SHOWNA);
    StackAtBottom({progman_});
    UpdateWindow(progman_);
}

void Shell::FollowDisplay() {
    const RECT screen = VirtualScreen();
    for (HWND window : topLevels_) {
        SetWindowPos(window, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // A wallpaper host inside is its program's to place.
            DWORD owner = 0;
            GetWindowThreadProcessId(child, &owner);
            if (owner != GetCurrentProcessId()) continue;
            SetWindowPos(child, nullptr, 0, 0, screen.right - screen.left, screen.bottom - screen.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(window, nullptr, TRUE);
    }
}

void Shell::Destroy() {
    for (HWND window : topLevels_) DestroyWindow(window);
    topLevels_.clear();
    windows_.clear();
    progman_ = iconView_ = nullptr;
}

void Shell::Restart() {
    Destroy();
    Create();
    AnnounceStart();
}

// Programs with notification icons add them again; programs that live on the desktop
// come back to it.
void Shell::AnnounceStart() { PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0); }

// The icon worker takes the icon view, with an empty worker directly behind it.
void Shell::SplitClassic(const char* iconWorkerClass, const char* coverClass) {
    HWND iconWorker = CreateTopLevel(iconWorkerClass, "", Role::IconWorker, 0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(iconWorker, kColourKey, 255, LWA_COLORKEY);
    HWND cover = CreateTopLevel(coverClass, "", Role::CoverWorker, 0, 0);
    if (layout_ == Layout::Grandchild) {
        HWND holder = CreateChild(iconWorker, "Lumivane.ShellHolder", Role::Holder, WS_EX_TRANSPARENT);
        SetParent(iconView_, holder);
    } else {
        SetParent(iconView_, iconWorker);
    }
    for (HWND window : {cover, iconWorker}) ShowWindow(window, SW_SHOWNA);

    switch (layout_) {
    case Layout::TwoWorkers: {
        HWND secondWorker = CreateTopLevel(iconWorkerClass, "", Role::IconWorker, 0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(secondWorker, kColourKey, 255, LWA_COLORKEY);
        CreateChild(secondWorker, "SHELLDLL_DefView", Role::EmptyIconView, WS_EX_TRANSPARENT);
        HWND secondCover = CreateTopLevel(coverClass, "", Role::CoverWorker, 0, 0);
        for (HWND window : {secondCover, secondWorker}) ShowWindow(window, SW_SHOWNA);
        StackAtBottom({iconWorker, cover, secondWorker, secondCover, progman_});
        break;
    }
    case Layout::WorkerThenProgman: StackAtBottom({cover, iconWorker, progman_}); break;
    case Layout::WorkerLast: StackAtBottom({progman_, cover, iconWorker}); break;
    default: StackAtBottom({iconWorker, cover, progman_}); break;
    }
    if (layout_ == Layout::LateCover) {
        lateCover_ = cover;
        SetTimer(progman_, kLateCoverTimer, kLateCoverDelayMs, nullptr);
    }
}

void Shell::OnLateCoverTimer() {
    KillTimer(progman_, kLateCoverTimer);
    if (lateCover_) ShowWindow(lateCover_, SW_SHOWNA);
    PutAtBottom();
}

LRESULT Shell::OnSplitRequest() {
    if (layout_ == Layout::Silent) {
        // A hung shell: the sender waits until its time-out. Still end when told to.
        if (WaitForSingleObject(quitEvent, kSilentWaitMs) == WAIT_OBJECT_0) {
            quitRequested_ = true;
            PostQuitMessage(0);
        }
        return 0;
    }
    // Each program that embeds itself comes with windows of its own, mapped as the busy
    // machine gets round to it.
    RestackSoon();
    if (split_) return 0;
    split_ = true;
    switch (layout_) {
    case Layout::Win24H2: {
        HWND worker = CreateChild(progman_, "WorkerW", Role::ChildWorker, 0);
        SetWindowPos(worker, iconView_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    }
    case Layout::LowercaseClass: SplitClassic("workerw", "workerw"); break;
    case Layout::SuffixedClass: SplitClassic("WorkerWx", "WorkerW"); break;
    default: SplitClassic("WorkerW", "WorkerW"); break;
    }
    return 0;
}

bool ParseLayout(const std::string& name, Layout* layout) {
    if (name.empty()) { *layout = Layout::Classic; return true; }
    for (size_t i = 0; i < std::size(kLayoutNames); ++i) {
        if (name == kLayoutNames[i]) { *layout = static_cast<Layout>(i); return true; }
    }
    return false;
}

// The words of the command line after the program name.
std::vector<std::string> Arguments() {
    std::string line = GetCommandLineA();
    size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        i = line.find('"', 1);
        i = i == std::string::npos ? line.size() : i + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    std::vector<std::string> words;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return words;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
}

int Run() {
    const std::vector<std::string> words = Arguments();
    Layout layout;
    if (!ParseLayout(words.empty() ? "" : words[0], &layout)) return 2;
    const bool quiet = words.size() > 1 && words[1] == kQuietStartWord;
    g_restartMessage = RegisterWindowMessageA(kRestartMessageName);
    g_quitMessage = RegisterWindowMessageA(kQuitMessageName);
    lv::UniqueHandle restartEvent(CreateEventA(nullptr, FALSE, FALSE, kRestartEventName));
    lv::UniqueHandle quitEvent(CreateEventA(nullptr, FALSE, FALSE, kQuitEventName));

    Shell shell(layout);
    shell.quitEvent = quitEvent.get();
    g_shell = &shell;
    shell.Create();
    if (!quiet) shell.AnnounceStart();

    HANDLE events[] = {restartEvent.get(), quitEvent.get()};
    bool running = true;
    while (running && !shell.quitRequested()) {
        DWORD woken = MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) shell.Restart();
        else if (woken == WAIT_OBJECT_0 + 1) running = false;
        MSG msg;
        while (running && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) running = false;
            else if (!msg.hwnd && msg.message == g_restartMessage) shell.Restart();
            else DispatchMessageA(&msg);
        }
    }
    shell.Destroy();
    g_shell = nullptr;
    return 0;
}

}  // namespace
}  // namespace desktopshell

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return desktopshell::Run(); }
