#pragma once
// The wallpaper host: a window behind the desktop icons over every monitor, with two
// surfaces per monitor, "外形框1" (browser) and "外形框2" (video, above it) for monitor
// 1, "外形框1.2", "外形框2.2" for monitor 2, and so on.
#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "desktop/Monitors.h"

namespace lv {

// What the host asks of the engines that draw on its surfaces. The engines sit above the
// host, so the application implements this and hands it to WallpaperHost; it must
// outlive every host it was given to. A step not overridden does nothing.
class HostWindowEngines {
public:
    // The creation handler's two engine steps, on monitor 1's surfaces.
    virtual void CreateBrowser(HWND surface, int width, int height) {}
    virtual void CreateVideoEngine(HWND surface, int x, int y, int width, int height) {}
    // The host is being destroyed with the shell's window it lives in, its surfaces
    // still there: the engines stop drawing into them here.
    virtual void HostLost() {}
    // A new host has been built after a shell restart: the wallpaper goes back on it.
    virtual void HostRebuilt() {}
    // The monitors' surfaces changed (also at creation, with more than one), or monitor
    // 1's wallpaper changed kind: every other monitor's surfaces get what it shows.
    virtual void ArrangeOtherMonitors() {}

protected:
    ~HostWindowEngines() = default;
};

// After the shell has restarted ("TaskbarCreated"): what RebuildIfLost found.
enum class HostRecovery { kNotNeeded, kWaitingForOldHost, kRebuilt };

class HostWindow;

// The host behind the icons, with the engines it hands its surfaces to. Until it is
// loaded there are no surfaces and no monitors.
class WallpaperHost {
public:
    // The engines must outlive this object.
    explicit WallpaperHost(HostWindowEngines& engines);
    // A host still standing stays behind the icons to the process's end: taking it down
    // first would take the engines' windows down with it.
    ~WallpaperHost();
    WallpaperHost(const WallpaperHost&) = delete;
    WallpaperHost& operator=(const WallpaperHost&) = delete;

    // Loads the host, owned by the given window; its creation handler runs to its end
    // here. A host already loaded stays as it is.
    void Load(HWND owner);
    // Builds the host again behind the new desktop's icons once the old one has gone down
    // with the old desktop (after "TaskbarCreated", or found gone without one).
    HostRecovery RebuildIfLost(HWND owner);

    HWND window() const;
    // Monitors in the order of EnumerateMonitors: 0 is monitor 1, the primary.
    size_t MonitorCount() const;
    HWND BrowserSurface(size_t monitor = 0) const;
    HWND VideoSurface(size_t monitor = 0) const;
    const MonitorPlace* Monitor(size_t monitor) const;
    // Monitor 1's video surface shown (a video) or hidden (a web wallpaper); the other
    // monitors then follow through the arrange step.
    void ShowVideoOnMonitorOne(bool visible);
    bool VideoShownOnMonitorOne() const;
    // After a change of the monitors or their sizes: the host and its surfaces follow;
    // surfaces of a monitor that stayed are kept, with what they show.
    void FollowMonitorChange();
    // The same for a given list of monitors (in EnumerateMonitors order).
    void FollowMonitors(const std::vector<MonitorPlace>& monitors);

private:
    friend class HostWindow;
    // Once per host: the lost step runs either as the host is destroyed or, when the
    // window system took it down without a message, when recovery finds it gone.
    void ReportLost();
    void KeepUncovered(HWND progman);

    HostWindowEngines& engines_;
    std::unique_ptr<HostWindow> host_;
    bool lostReported_ = false;
    ULONGLONG loadedAt_ = 0;
};

}  // namespace lv
