#pragma once
// The wallpaper host: a window behind the desktop icons over every monitor, with two
// surfaces per monitor, "外形框1" (browser) and "外形框2" (video, above it) for monitor
// 1, "外形框1.2", "外形框2.2" for monitor 2, and so on.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "desktop/Monitors.h"

namespace lv {

class HostWindowEngines;

// Loads HostWindow, owned by the given window, with the engines it hands its surfaces
// to; its creation handler runs to its end here. A host already loaded stays as it is.
void LoadHostWindow(HWND owner, HostWindowEngines& engines);

HWND HostWindowHandle();
// Monitors in the order of EnumerateMonitors: 0 is monitor 1, the primary.
size_t MonitorCount();
HWND BrowserSurface(size_t monitor = 0);
HWND VideoSurface(size_t monitor = 0);
const MonitorPlace* HostMonitor(size_t monitor);
// Monitor 1's video surface shown (a video) or hidden (a web wallpaper); the other
// monitors then follow through the arrange step.
void ShowVideoOnMonitorOne(bool visible);
bool VideoShownOnMonitorOne();
// After a change of the monitors or their sizes: the host and its surfaces follow;
// surfaces of a monitor that stayed are kept, with what they show.
void FollowMonitorChange();
// The same for a given list of monitors (in EnumerateMonitors order).
void FollowMonitors(const std::vector<MonitorPlace>& monitors);

// What the host asks of the engines that draw on its surfaces. The engines sit above the
// host, so the application implements this and hands it to LoadHostWindow; it must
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

// After the shell has restarted ("TaskbarCreated"): builds the host again behind the new
// desktop's icons once the old one has gone down with the old desktop.
enum class HostRecovery { kNotNeeded, kWaitingForOldHost, kRebuilt };
HostRecovery RebuildHostWindowIfLost(HWND owner);

}  // namespace lv
