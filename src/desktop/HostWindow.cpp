#include "desktop/HostWindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Handles.h"
#include "base/Log.h"
#include "base/Window.h"
#include "base/WineShim.h"
#include "desktop/DesktopEmbedding.h"
#include "desktop/Monitors.h"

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
        case WM_SIZE: FillWithChildren(LOWORD(lParam), HIWORD(lParam)); break;
        }
        return DefaultProcedure(message, wParam, lParam);
    }

private:
    // An engine's window fills its surface: a monitor that changes size keeps its
    // wallpaper, only larger or smaller.
    void FillWithChildren(int width, int height) {
        for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

// One monitor's pair: the browser surface and the video surface above it.
struct MonitorSurfaces {
    MonitorPlace monitor;
    Surface browser;
    Surface video;
};

// Monitor 1 keeps the designed names; the others carry their number after a dot.
std::string SurfaceName(const char* designed, size_t monitorIndex) {
    if (monitorIndex == 0) return designed;
    return std::string(designed) + "." + std::to_string(monitorIndex + 1);
}

}  // namespace

class HostWindow : public WindowBase<HostWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.HostWindow";

    HostWindow(WallpaperHost& owner, HostWindowEngines& engines) : owner_(owner), engines_(engines) {}
    bool Create(HWND owner);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    size_t monitorCount() const { return monitors_.size(); }
    const MonitorSurfaces* monitor(size_t index) const {
        return index < monitors_.size() ? monitors_[index].get() : nullptr;
    }
    // Places the host over every monitor inside its present parent.
    void PlaceOnMonitors();
    // Surfaces for monitors that came, none for those that went; the others stay.
    bool FollowMonitors(const std::vector<MonitorPlace>& monitors);

private:
    LRESULT OnCreate();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnDestroy();
    void AddSurfaces(const MonitorPlace& monitor);
    void RaiseVideoSurfaces();

    WallpaperHost& owner_;
    HostWindowEngines& engines_;
    std::vector<std::unique_ptr<MonitorSurfaces>> monitors_;
};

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
    owner_.ReportLost();
}

void HostWindow::AddSurfaces(const MonitorPlace& monitor) {
    auto surfaces = std::make_unique<MonitorSurfaces>();
    surfaces->monitor = monitor;
    const size_t index = monitors_.size();
    surfaces->browser.Create(hwnd_, SurfaceName("外形框1", index).c_str(), kDesignBrowserSurface);
    surfaces->video.Create(hwnd_, SurfaceName("外形框2", index).c_str(), kDesignVideoSurface);
    monitors_.push_back(std::move(surfaces));
}

// A new child goes below its older siblings; every video surface belongs above its
// browser surface, monitor 1's on top of all.
void HostWindow::RaiseVideoSurfaces() {
    for (auto it = monitors_.rbegin(); it != monitors_.rend(); ++it)
        SetWindowPos((*it)->video.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void HostWindow::PlaceOnMonitors() {
    std::vector<MonitorPlace> places;
    for (const auto& surfaces : monitors_) places.push_back(surfaces->monitor);
    POINT parentOrigin{0, 0};
    HWND parent = GetAncestor(hwnd_, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) ClientToScreen(parent, &parentOrigin);
    const HostLayout layout = LayOutHost(places, parentOrigin);
    constexpr UINT kPlaceOnly = SWP_NOZORDER | SWP_NOACTIVATE;
    const RECT& host = layout.host;
    SetWindowPos(hwnd_, nullptr, host.left, host.top, host.right - host.left, host.bottom - host.top, kPlaceOnly);
    for (size_t i = 0; i < monitors_.size(); ++i) {
        const RECT& place = layout.surfaces[i];
        for (HWND surface : {monitors_[i]->browser.hwnd(), monitors_[i]->video.hwnd()})
            SetWindowPos(surface, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         kPlaceOnly);
    }
}

bool HostWindow::FollowMonitors(const std::vector<MonitorPlace>& monitors) {
    // Monitor 1's surfaces hold the engines themselves: they stay monitor 1's, whichever
    // monitor is primary now. The others stay with their device.
    std::vector<std::unique_ptr<MonitorSurfaces>> old = std::move(monitors_);
    monitors_.clear();
    bool changed = monitors.size() != old.size();
    for (size_t i = 0; i < monitors.size(); ++i) {
        auto kept = old.begin();
        if (i > 0 && !old.empty())
            kept = std::find_if(old.begin() + 1, old.end(), [&](const std::unique_ptr<MonitorSurfaces>& surfaces) {
                return surfaces && surfaces->monitor.deviceName == monitors[i].deviceName;
            });
        else if (i > 0) kept = old.end();
        if (kept == old.end() || !*kept) {
            AddSurfaces(monitors[i]);
            changed = true;
            continue;
        }
        if (kept - old.begin() != static_cast<std::ptrdiff_t>(i)) {
            changed = true;
            SetWindowTextA((*kept)->browser.hwnd(), SurfaceName("外形框1", i).c_str());
            SetWindowTextA((*kept)->video.hwnd(), SurfaceName("外形框2", i).c_str());
        }
        (*kept)->monitor = monitors[i];
        monitors_.push_back(std::move(*kept));
    }
    for (auto& gone : old) {
        if (!gone) continue;
        DestroyWindow(gone->video.hwnd());
        DestroyWindow(gone->browser.hwnd());
    }
    RaiseVideoSurfaces();
    PlaceOnMonitors();
    return changed;
}

LRESULT HostWindow::OnCreate() {
    for (const MonitorPlace& monitor : EnumerateMonitors()) AddSurfaces(monitor);
    RaiseVideoSurfaces();
    PlaceOnMonitors();

    HWND browserSurface = monitors_[0]->browser.hwnd();
    HWND videoSurface = monitors_[0]->video.hwnd();
    const SIZE browserSize = ClientSize(browserSurface);
    engines_.CreateBrowser(browserSurface, browserSize.cx, browserSize.cy);
    HWND progman = EmbedBehindDesktopIcons(hwnd_);
    PlaceOnMonitors();
    const SIZE videoSize = ClientSize(videoSurface);
    engines_.CreateVideoEngine(videoSurface, 0, 0, videoSize.cx, videoSize.cy);
    // Once more now that the video engine's display exists, with the same two handles.
    ReparentBehindDesktopIcons(hwnd_, progman);
    PlaceOnMonitors();
    if (monitors_.size() > 1) engines_.ArrangeOtherMonitors();
    return 0;
}


WallpaperHost::WallpaperHost(HostWindowEngines& engines) : engines_(engines) {}

WallpaperHost::~WallpaperHost() {
    if (host_ && IsWindow(host_->hwnd())) (void)host_.release();  // its window keeps it to the process's end
}

void WallpaperHost::ReportLost() {
    if (std::exchange(lostReported_, true)) return;
    engines_.HostLost();
}

// A desktop that was still being built when the host went into it may show its empty
// worker window only afterwards, over the host: for a while after each build the
// worker is looked for again.
void WallpaperHost::KeepUncovered(HWND progman) {
    constexpr ULONGLONG kDesktopSettlingMs = 10000;
    if (GetTickCount64() - loadedAt_ > kDesktopSettlingMs) return;
    if (HideWorkerBehindIcons(progman)) LV_LOG_INFO("a worker window that came up over the wallpaper is hidden");
}

void WallpaperHost::Load(HWND owner) {
    if (host_ && IsWindow(host_->hwnd())) return;
    loadedAt_ = GetTickCount64();
    // In place before creation, so the engine steps can already ask for the surfaces.
    host_ = std::make_unique<HostWindow>(*this, engines_);
    lostReported_ = false;
    if (!host_->Create(owner)) return;
    ShowWindow(host_->hwnd(), SW_SHOWNA);
    UpdateWindow(host_->hwnd());
}

HostRecovery WallpaperHost::RebuildIfLost(HWND owner) {
    if (host_ && IsWindow(host_->hwnd())) {
        // FindWindowEx may still find the dying "Progman" while the host goes down with it.
        HWND host = host_->hwnd();
        HWND parent = GetAncestor(host, GA_PARENT);
        HWND progman = FindTopLevelWindow("Progman", "Program Manager");
        if (parent == progman) {
            KeepUncovered(progman);
            return HostRecovery::kNotNeeded;
        }
        if (parent != GetDesktopWindow() || !progman) return HostRecovery::kWaitingForOldHost;
        // A host left on the plain desktop (no shell at start-up): the engines are fine,
        // only the place is missing.
        ReparentBehindDesktopIcons(host, EmbedBehindDesktopIcons(host));
        host_->PlaceOnMonitors();
        return HostRecovery::kNotNeeded;
    }
    // When the shell's process ended, the host went with its windows and this process
    // was told nothing: the engines still hold windows that are gone.
    if (host_ && !lostReported_) {
        LV_LOG_WARN("wallpaper host gone with the shell's process");
        ReportLost();
    }
    if (!host_) return HostRecovery::kNotNeeded;  // never loaded: nothing to recover
    if (!FindTopLevelWindow("Progman", "Program Manager")) return HostRecovery::kWaitingForOldHost;
    host_.reset();
    Load(owner);
    if (!host_ || !IsWindow(host_->hwnd())) {
        LV_LOG_ERROR("wallpaper host could not be built again");
        return HostRecovery::kWaitingForOldHost;
    }
    LV_LOG_INFO("wallpaper host built again behind the new desktop");
    engines_.HostRebuilt();
    return HostRecovery::kRebuilt;
}

HWND WallpaperHost::window() const { return host_ ? host_->hwnd() : nullptr; }
size_t WallpaperHost::MonitorCount() const { return host_ ? host_->monitorCount() : 0; }

HWND WallpaperHost::BrowserSurface(size_t monitor) const {
    const MonitorSurfaces* surfaces = host_ ? host_->monitor(monitor) : nullptr;
    return surfaces ? surfaces->browser.hwnd() : nullptr;
}

HWND WallpaperHost::VideoSurface(size_t monitor) const {
    const MonitorSurfaces* surfaces = host_ ? host_->monitor(monitor) : nullptr;
    return surfaces ? surfaces->video.hwnd() : nullptr;
}

const MonitorPlace* WallpaperHost::Monitor(size_t monitor) const {
    const MonitorSurfaces* surfaces = host_ ? host_->monitor(monitor) : nullptr;
    return surfaces ? &surfaces->monitor : nullptr;
}

void WallpaperHost::ShowVideoOnMonitorOne(bool visible) {
    ShowWindow(VideoSurface(0), visible ? SW_SHOWNA : SW_HIDE);
    if (MonitorCount() > 1) engines_.ArrangeOtherMonitors();
}

// The surface's own flag: the host may be hidden while the surface is meant to show.
bool WallpaperHost::VideoShownOnMonitorOne() const {
    return (GetWindowLongA(VideoSurface(0), GWL_STYLE) & WS_VISIBLE) != 0;
}

void WallpaperHost::FollowMonitorChange() { FollowMonitors(EnumerateMonitors()); }

void WallpaperHost::FollowMonitors(const std::vector<MonitorPlace>& monitors) {
    if (!host_ || !IsWindow(host_->hwnd()) || monitors.empty()) return;
    const bool changed = host_->FollowMonitors(monitors);
    LV_LOG_INFO("monitors: %u%s", static_cast<unsigned>(monitors.size()), changed ? ", surfaces changed" : "");
    if (changed) engines_.ArrangeOtherMonitors();
}

}  // namespace lv
