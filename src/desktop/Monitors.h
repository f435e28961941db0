#pragma once
// The monitors the wallpaper covers and where each one's surfaces go. The shell's
// desktop windows span the whole virtual screen, whose origin is the top-left corner of
// the leftmost and topmost monitor, not the primary's; every monitor rectangle is
// therefore mapped into the client coordinates of the window that holds the host.
#include <windows.h>

#include <string>
#include <vector>

namespace lv {

struct MonitorPlace {
    std::string deviceName;  // "\\.\DISPLAY2"
    RECT screen{};           // in virtual-screen coordinates
    bool primary = false;
    RECT work{};  // the screen less the taskbar and other docked bars
};

// The primary monitor first ("1"), then the others by left, then top edge ("2", "3", ...).
// A system that reports none gives one monitor of the primary screen's size at 0, 0.
std::vector<MonitorPlace> EnumerateMonitors();
// The same order, for a list made elsewhere.
void SortMonitors(std::vector<MonitorPlace>& monitors);

// The host spans the monitors' bounding rectangle; each surface is its monitor's
// rectangle inside the host.
struct HostLayout {
    RECT host{};                 // in the client coordinates of the host's parent
    std::vector<RECT> surfaces;  // in the host's client coordinates, one per monitor
};
// parentOrigin: where the parent's client area begins, in screen coordinates ({0, 0}
// for a top-level host).
HostLayout LayOutHost(const std::vector<MonitorPlace>& monitors, POINT parentOrigin);

// A name for a monitor that stays the same between runs while it stays where it is:
// its device name and its top-left corner, "\\.\DISPLAY2@1280,0".
std::string MonitorIdentity(const MonitorPlace& monitor);

}  // namespace lv
