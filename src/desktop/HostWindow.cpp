#include "desktop/HostWindow.h"

#include <memory>
#include <utility>

#include "base/Handles.h"
#include "base/Log.h"
#include "base/Window.h"
#include "base/WineShim.h"
#include "desktop/DesktopEmbedding.h"

namespace lv {
namespace {

// Sizes as designed; the creation handler replaces them by the screen's.
constexpr SIZE kDesignHostSize{426, 374};
constexpr RECT kDesignBrowserSurface{8, 8, 208, 158};
constexpr RECT kDesignVideoSurface{16, 16, 196, 156};

// Black until an engine draws on it. Inside the shell's window it paints through the
// foreign-parent shim like everything else on the wallpaper.
void PaintBlack(HWND window) {
    PaintScope paint(window);
    PrepareForeignParentDc(window, paint.dc());
    RECT client{};
    GetClientRect(window, &client);
    FillRect(paint.dc(), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

class Surface : public WindowBase<Surface> {
public:
    static constexpr const char* kClassName = "Lumivane.Surface";

    bool Create(HWND host, const char* name, const RECT& designRect) {
        RegisterWindowClassOnce(kClassName, StaticProcedure, 0);
        if (CreateWindowExA(0, kClassName, name, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            designRect.left, designRect.top, designRect.right - designRect.left,
                            designRect.bottom - designRect.top, host, nullptr, GetModuleHandleA(nullptr), this))
            return true;
        LV_LOG_LAST_ERROR("CreateWindowEx surface %s", name);
        return false;
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_ERASEBKGND: return 1;  // the erase DC is not redirected; OnPaint covers it all
        case WM_PAINT: PaintBlack(hwnd_); return 0;
        }
        return DefaultProcedure(message, wParam, lParam);
    }
};

class HostWindow : public WindowBase<HostWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.HostWindow";

    bool Create(HWND owner);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND browserSurface() const { return browserSurface_.hwnd(); }
    HWND videoSurface() const { return videoSurface_.hwnd(); }

private:
    LRESULT OnCreate();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnDestroy();
    void CreateSurfaces();

    Surface browserSurface_;
    Surface videoSurface_;
};

HostWindowEngineSteps g_engineSteps;
std::unique_ptr<HostWindow> g_hostWindow;
// Once per host: the lost step runs either as the host is destroyed or, when the window
// system took it down without a message, when recovery finds it gone.
bool g_hostLostReported = false;

void ReportHostLost() {
    if (g_hostLostReported) return;
    g_hostLostReported = true;
    if (g_engineSteps.hostLost) g_engineSteps.hostLost();
}

bool HostWindow::Create(HWND owner) {
    RegisterWindowClassOnce(kClassName, StaticProcedure, 0);
    // Created hidden: re-parenting a visible screen-sized popup stalls under Wine.
    if (CreateWindowExA(0, kClassName, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kDesignHostSize.cx,
                        kDesignHostSize.cy, owner, nullptr, GetModuleHandleA(nullptr), this))
        return true;
    LV_LOG_LAST_ERROR("CreateWindowEx HostWindow");
    return false;
}

LRESULT HostWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintBlack(hwnd_); return 0;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    // The panel owns the host: minimising and restoring it would hide the host and then
    // show it raised above everything. The host stays as it is, whatever the panel does.
    case WM_SHOWWINDOW:
        if (lParam == SW_PARENTCLOSING || lParam == SW_PARENTOPENING) return 0;
        break;
    case WM_DESTROY: OnDestroy(); break;
    }
    return DefaultProcedure(message, wParam, lParam);
}

// Showing a popup raises it; beside the icon view that would cover the icons, so
// every raise stops directly below them. A host that is not inside the desktop's
// windows (no shell to go behind) is a top-level window owned by the panel, and an
// owned window stays above its owner: shown, it would cover the panel, the tray and
// every other window. It is never shown, and never raised.
void HostWindow::OnWindowPosChanging(WINDOWPOS* pos) {
    if (GetAncestor(hwnd_, GA_PARENT) == GetDesktopWindow()) {
        if (pos->flags & SWP_SHOWWINDOW) {
            pos->flags &= ~SWP_SHOWWINDOW;
            static bool reported = false;
            if (!std::exchange(reported, true))
                LV_LOG_WARN("the wallpaper host is not behind the desktop icons; it stays hidden");
        }
        pos->flags |= SWP_NOZORDER;
        return;
    }
    if (pos->flags & SWP_NOZORDER) return;
    if (HWND iconView = IconViewBeside(hwnd_)) pos->hwndInsertAfter = iconView;
}

// The program never destroys its host: this is the shell's window going down.
void HostWindow::OnDestroy() {
    LV_LOG_WARN("wallpaper host destroyed with its parent window");
    ReportHostLost();
}

void HostWindow::CreateSurfaces() {
    browserSurface_.Create(hwnd_, "外形框1", kDesignBrowserSurface);
    videoSurface_.Create(hwnd_, "外形框2", kDesignVideoSurface);
    // A new child goes below its older siblings; the video surface belongs on top.
    SetWindowPos(videoSurface_.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Read back from the surface once it has been sized.
SIZE SurfaceSize(HWND surface) {
    RECT client{};
    GetClientRect(surface, &client);
    return SIZE{client.right, client.bottom};
}

LRESULT HostWindow::OnCreate() {
    CreateSurfaces();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    constexpr UINT kPlaceOnly = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, kPlaceOnly);
    for (HWND surface : {browserSurface_.hwnd(), videoSurface_.hwnd()}) {
        SetWindowPos(surface, nullptr, 0, 0, width, height, kPlaceOnly);
    }

    if (g_engineSteps.createBrowser) {
        const SIZE size = SurfaceSize(browserSurface_.hwnd());
        g_engineSteps.createBrowser(browserSurface_.hwnd(), size.cx, size.cy);
    }
    HWND progman = EmbedBehindDesktopIcons(hwnd_);
    if (g_engineSteps.createVideoEngine) {
        const SIZE size = SurfaceSize(videoSurface_.hwnd());
        g_engineSteps.createVideoEngine(videoSurface_.hwnd(), 0, 0, size.cx, size.cy);
    }
    // Once more now that the video engine's display exists, with the same two handles.
    ReparentBehindDesktopIcons(hwnd_, progman);
    return 0;
}

}  // namespace

void SetHostWindowEngineSteps(const HostWindowEngineSteps& steps) { g_engineSteps = steps; }

void LoadHostWindow(HWND owner) {
    if (g_hostWindow && IsWindow(g_hostWindow->hwnd())) return;
    // In place before creation, so the engine steps can already ask for the surfaces.
    g_hostWindow = std::make_unique<HostWindow>();
    g_hostLostReported = false;
    if (!g_hostWindow->Create(owner)) return;
    ShowWindow(g_hostWindow->hwnd(), SW_SHOWNA);
    UpdateWindow(g_hostWindow->hwnd());
}

HostRecovery RebuildHostWindowIfLost(HWND owner) {
    if (g_hostWindow && IsWindow(g_hostWindow->hwnd())) {
        // FindWindowEx may still find the dying "Progman" while the host goes down with it.
        HWND host = g_hostWindow->hwnd();
        HWND parent = GetAncestor(host, GA_PARENT);
        HWND progman = FindTopLevelWindow("Progman", "Program Manager");
        if (parent == progman) return HostRecovery::kNotNeeded;
        if (parent != GetDesktopWindow() || !progman) return HostRecovery::kWaitingForOldHost;
        // A host left on the plain desktop (no shell at start-up): the engines are fine,
        // only the place is missing.
        ReparentBehindDesktopIcons(host, EmbedBehindDesktopIcons(host));
        return HostRecovery::kNotNeeded;
    }
    // When the shell's process ended, the host went with its windows and this process
    // was told nothing: the engines still hold windows that are gone.
    if (g_hostWindow && !g_hostLostReported) {
        LV_LOG_WARN("wallpaper host gone with the shell's process");
        ReportHostLost();
    }
    if (!FindTopLevelWindow("Progman", "Program Manager")) return HostRecovery::kWaitingForOldHost;
    g_hostWindow.reset();
    LoadHostWindow(owner);
    if (!g_hostWindow || !IsWindow(g_hostWindow->hwnd())) {
        LV_LOG_ERROR("wallpaper host could not be built again");
        return HostRecovery::kWaitingForOldHost;
    }
    LV_LOG_INFO("wallpaper host built again behind the new desktop");
    if (g_engineSteps.hostRebuilt) g_engineSteps.hostRebuilt();
    return HostRecovery::kRebuilt;
}

HWND HostWindowHandle() { return g_hostWindow ? g_hostWindow->hwnd() : nullptr; }
HWND BrowserSurface() { return g_hostWindow ? g_hostWindow->browserSurface() : nullptr; }
HWND VideoSurface() { return g_hostWindow ? g_hostWindow->videoSurface() : nullptr; }

}  // namespace lv
