/*
 * Loads a wallpaper host inside the test process, with engines whose steps are optional function
 * pointers, and tears it down in a fixed order. The host is published through g_currentHost before
 * loading starts, because the steps run during Load() and reach its surfaces that way. The
 * remaining helpers paint a test display and observe or settle top-level windows.
 */
#include "HostUnderTest.h"

#include "TestSupport.h"
#include "base/Handles.h"
#include "base/Window.h"
#include "base/WineShim.h"

namespace lvtest {

void StandInEngines::CreateBrowser(HWND surface, int width, int height) {
    // A step left null is skipped, so a test supplies just the ones it wants to observe.
    if (steps_.createBrowser) steps_.createBrowser(surface, width, height);
}
void StandInEngines::CreateVideoEngine(HWND surface, int x, int y, int width, int height) {
    if (steps_.createVideoEngine) steps_.createVideoEngine(surface, x, y, width, height);
}
void StandInEngines::HostLost() {
    if (steps_.hostLost) steps_.hostLost();
}
void StandInEngines::HostRebuilt() {
    if (steps_.hostRebuilt) steps_.hostRebuilt();
}
void StandInEngines::ArrangeOtherMonitors() {
    if (steps_.arrangeOtherMonitors) steps_.arrangeOtherMonitors();
}

namespace {
lv::WallpaperHost* g_currentHost = nullptr;
}  // namespace

// Valid only while a HostUnderTest exists; outside that time the pointer is null and must not be
// dereferenced.
lv::WallpaperHost& CurrentHost() { return *g_currentHost; }

HostUnderTest::HostUnderTest(const StandInSteps& steps)
    : engines_(steps), ownHost_(std::make_unique<lv::WallpaperHost>(engines_)), wallpaperHost_(ownHost_.get()) {
    Load();
}

// The host belongs to the caller: ownHost_ stays empty, so the destructor destroys its window but
// not the object.
HostUnderTest::HostUnderTest(lv::WallpaperHost& host) : engines_(StandInSteps{}), wallpaperHost_(&host) { Load(); }

void HostUnderTest::Load() {
    g_currentHost = wallpaperHost_;
    owner_ = CreateWindowExA(0, "STATIC", "Lumivane test panel", WS_POPUP, 60, 60, 200, 100, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    wallpaperHost_->Load(owner_);
}

HostUnderTest::~HostUnderTest() {
    // The host window goes before its owner, and the host object goes last, after pumping, so
    // messages still queued for its windows find it alive.
    if (HWND host = wallpaperHost_->window()) DestroyWindow(host);
    DestroyWindow(owner_);
    PumpMessages(50);
    ownHost_.reset();
    // Cleared only if it still points here, so a host published later by another fixture is kept.
    if (g_currentHost == wallpaperHost_) g_currentHost = nullptr;
}

namespace {
LRESULT CALLBACK ColourDisplayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Claiming the erase as done leaves all drawing to WM_PAINT and avoids a flash of background.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
        lv::PaintScope paint(window);
        lv::PrepareForeignParentDc(window, paint.dc());
        RECT client{};
        GetClientRect(window, &client);
        lv::UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA))));
        FillRect(paint.dc(), &client, brush.get());
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CALLBACK AppendVisible(HWND window, LPARAM p) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(window);
    return TRUE;
}
}  // namespace

HWND CreateColourDisplay(HWND surface, int x, int y, int width, int height, COLORREF colour) {
    lv::RegisterWindowClassOnce("LvTest.Display", ColourDisplayProcedure, 0);
    HWND display = CreateWindowExA(0, "LvTest.Display", "", WS_CHILD | WS_VISIBLE, x, y, width, height, surface,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(display, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    // The colour is stored only after creation, so a repaint is requested to make sure it is the
    // one shown.
    InvalidateRect(display, nullptr, FALSE);
    return display;
}

std::vector<HWND> VisibleTopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(AppendVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void SettleShell(HWND progman) {
    DWORD_PTR ignored = 0;
    // The shell answers WM_NULL only once its thread handles messages again; the timeout keeps a
    // hung shell from blocking the test.
    SendMessageTimeoutA(progman, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &ignored);
    PumpMessages(300);
}

}  // namespace lvtest
