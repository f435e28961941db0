/*
 * Reads the system's monitors into a sorted list and turns such a list into rectangles for the
 * host and its surfaces. LayOutHost emits surfaces in the order of the list it is given, so an
 * index means the same monitor in both. Nothing is kept between calls.
 */
#include "desktop/Monitors.h"

#include <algorithm>
#include <cstdio>

#include "base/Log.h"

namespace lv {
namespace {

BOOL CALLBACK AppendMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM listPointer) {
    auto& list = *reinterpret_cast<std::vector<MonitorPlace>*>(listPointer);
    MONITORINFOEXA info{};
    // GetMonitorInfo fills szDevice only when cbSize gives the size of the larger MONITORINFOEX.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) {
        LV_LOG_LAST_ERROR("GetMonitorInfo %p", static_cast<void*>(monitor));
        // TRUE goes on to the next monitor; one that cannot be read is left out.
        return TRUE;
    }
    MonitorPlace& place = list.emplace_back();
    place.deviceName = info.szDevice;
    place.screen = info.rcMonitor;
    place.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    place.work = info.rcWork;
    return TRUE;
}

}  // namespace

void SortMonitors(std::vector<MonitorPlace>& monitors) {
    std::stable_sort(monitors.begin(), monitors.end(), [](const MonitorPlace& a, const MonitorPlace& b) {
        if (a.primary != b.primary) return a.primary;
        if (a.screen.left != b.screen.left) return a.screen.left < b.screen.left;
        return a.screen.top < b.screen.top;
    });
}

std::vector<MonitorPlace> EnumerateMonitors() {
    std::vector<MonitorPlace> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, AppendMonitor, reinterpret_cast<LPARAM>(&monitors)))
        LV_LOG_LAST_ERROR("EnumDisplayMonitors");
    monitors.erase(std::remove_if(monitors.begin(), monitors.end(),
                                  [](const MonitorPlace& m) { return IsRectEmpty(&m.screen); }),
                   monitors.end());
    if (monitors.empty()) {
        MonitorPlace& only = monitors.emplace_back();
        only.deviceName = "\\\\.\\DISPLAY1";
        only.screen = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        only.primary = true;
        if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &only.work, 0)) only.work = only.screen;
    }
    SortMonitors(monitors);
    return monitors;
}

HostLayout LayOutHost(const std::vector<MonitorPlace>& monitors, POINT parentOrigin) {
    HostLayout layout;
    RECT bounds{};
    // UnionRect ignores an empty rectangle, so the zero start value does not pull 0, 0 into the
    // bounds.
    for (const MonitorPlace& monitor : monitors) UnionRect(&bounds, &bounds, &monitor.screen);
    layout.host = bounds;
    OffsetRect(&layout.host, -parentOrigin.x, -parentOrigin.y);
    // A primary of {0,0,1920,1080} with {-1280,0,0,1024} to its left gives bounds from -1280, so
    // the surfaces become {1280,0,3200,1080} and {0,0,1280,1024}.
    for (const MonitorPlace& monitor : monitors) {
        RECT surface = monitor.screen;
        OffsetRect(&surface, -bounds.left, -bounds.top);
        layout.surfaces.push_back(surface);
    }
    return layout;
}

std::string MonitorIdentity(const MonitorPlace& monitor) {
    // The longest text, with two 11-character numbers, takes 25 bytes including its zero.
    char corner[32];
    std::snprintf(corner, sizeof corner, "@%ld,%ld", static_cast<long>(monitor.screen.left),
                  static_cast<long>(monitor.screen.top));
    return monitor.deviceName + corner;
}

}  // namespace lv
