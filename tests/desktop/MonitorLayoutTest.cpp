// Where the host and each monitor's surfaces go, for monitor arrangements a test
// machine cannot show: a monitor left of or above the primary makes the virtual
// screen's origin negative, and the shell's windows begin there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/Monitors.h"

namespace {

using lv::HostLayout;
using lv::MonitorPlace;

MonitorPlace Monitor(const char* device, RECT screen, bool primary = false) { return {device, screen, primary}; }

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// Gives failure messages the form left,top-right,bottom, for example "1280,0-3200,1080".
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Three coordinate systems meet here: monitors and parentOrigin are in screen coordinates, host is
// relative to the parent's client area, and surfaces are relative to the host. The surfaces follow
// the order of the monitors, so index i means the same monitor in both lists.
struct LayoutCase {
    const char* name;
    std::vector<MonitorPlace> monitors;  // in monitor order, primary first
    POINT parentOrigin;                  // the parent's client area in screen coordinates
    RECT host;
    std::vector<RECT> surfaces;
};

// For the second monitor on the left, the monitors span x from -1280 to 1920. Subtracting the
// parent origin of -1280 puts the host at 0 to 3200, and the primary's surface begins at 0 -
// (-1280) = 1280. With a top-level host the parent origin is 0, so the host itself begins at -1280
// while the surfaces keep the same places.
const LayoutCase kLayouts[] = {
    {"one monitor, top-level host", {Monitor("\\\\.\\DISPLAY1", {0, 0, 1280, 800}, true)}, {0, 0}, {0, 0, 1280, 800},
     {{0, 0, 1280, 800}}},
    {"two side by side in a shell window at the origin",
     {Monitor("\\\\.\\DISPLAY1", {0, 0, 1280, 800}, true), Monitor("\\\\.\\DISPLAY2", {1280, 0, 3200, 1080})},
     {0, 0}, {0, 0, 3200, 1080}, {{0, 0, 1280, 800}, {1280, 0, 3200, 1080}}},
    {"second monitor left of the primary, shell window over the virtual screen",
     {Monitor("\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, true), Monitor("\\\\.\\DISPLAY2", {-1280, 0, 0, 1024})},
     {-1280, 0}, {0, 0, 3200, 1080}, {{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}},
    {"second monitor above the primary",
     {Monitor("\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, true), Monitor("\\\\.\\DISPLAY2", {320, -900, 1920, 0})},
     {0, -900}, {0, 0, 1920, 1980}, {{0, 900, 1920, 1980}, {320, 0, 1920, 900}}},
    {"left of the primary, host still top-level (no shell yet)",
     {Monitor("\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, true), Monitor("\\\\.\\DISPLAY2", {-1280, 0, 0, 1024})},
     {0, 0}, {-1280, 0, 1920, 1080}, {{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}},
    {"one monitor of two in a shell window that does not begin at the origin",
     {Monitor("\\\\.\\DISPLAY2", {0, 0, 1280, 800}, true)}, {-1920, 0}, {1920, 0, 3200, 800}, {{0, 0, 1280, 800}}},
};

TEST(MonitorLayout, HostSpansTheMonitorsAndEachSurfaceLiesOnItsMonitor) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const HostLayout layout = lv::LayOutHost(c.monitors, c.parentOrigin);
        EXPECT_TRUE(Same(layout.host, c.host)) << "host at " << Text(layout.host);
        // Fatal on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(layout.surfaces.size(), c.surfaces.size());
        for (size_t i = 0; i < c.surfaces.size(); ++i) {
            EXPECT_TRUE(Same(layout.surfaces[i], c.surfaces[i])) << "surface " << i + 1 << " at "
                                                                 << Text(layout.surfaces[i]);
            // Back on screen: the surface covers exactly its monitor.
            RECT onScreen = layout.surfaces[i];
            // Undoes both offsets. In the last layout the surface begins at 0, the host at 1920
            // and the parent at -1920, which adds up to the monitor's left edge at 0.
            OffsetRect(&onScreen, layout.host.left + c.parentOrigin.x, layout.host.top + c.parentOrigin.y);
            EXPECT_TRUE(Same(onScreen, c.monitors[i].screen)) << "monitor " << i + 1 << " covered at "
                                                              << Text(onScreen);
        }
    }
}

// The input is deliberately out of order. DISPLAY4 and DISPLAY2 share the left edge -1280, so the
// top edge decides: -768 comes before 0. DISPLAY3 at 1920 is last, and the primary leads although
// two monitors lie further left.
TEST(MonitorLayout, ThePrimaryIsMonitorOneAndTheOthersGoLeftToRight) {
    std::vector<MonitorPlace> monitors = {Monitor("\\\\.\\DISPLAY3", {1920, 0, 3200, 1024}),
                                          Monitor("\\\\.\\DISPLAY2", {-1280, 0, 0, 1024}),
                                          Monitor("\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, true),
                                          Monitor("\\\\.\\DISPLAY4", {-1280, -768, 0, 0})};
    lv::SortMonitors(monitors);
    const char* order[] = {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY4", "\\\\.\\DISPLAY2", "\\\\.\\DISPLAY3"};
    for (size_t i = 0; i < monitors.size(); ++i) EXPECT_EQ(monitors[i].deviceName, order[i]) << "monitor " << i + 1;
}

// The identity uses the left and top edges in screen coordinates, minus signs included, so the
// same device at another position gets a different identity, while its size plays no part.
TEST(MonitorLayout, AMonitorIsNamedByItsDeviceAndItsCorner) {
    EXPECT_EQ(lv::MonitorIdentity(Monitor("\\\\.\\DISPLAY2", {1280, 0, 3200, 1080})), "\\\\.\\DISPLAY2@1280,0");
    EXPECT_EQ(lv::MonitorIdentity(Monitor("\\\\.\\DISPLAY2", {-1280, -200, 0, 824})), "\\\\.\\DISPLAY2@-1280,-200");
}

TEST(MonitorLayout, TheMonitorsOfThisMachineCoverTheVirtualScreen) {
    const std::vector<MonitorPlace> monitors = lv::EnumerateMonitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors[0].primary);
    RECT bounds{};
    // UnionRect ignores empty rectangles, so the zeroed start value does not pull the point 0, 0
    // into the bounds.
    for (const MonitorPlace& m : monitors) UnionRect(&bounds, &bounds, &m.screen);
    EXPECT_EQ(bounds.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(bounds.right - bounds.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(bounds.bottom - bounds.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

}  // namespace
