// The host on two monitors side by side (Xephyr with Xinerama: 1280 x 800 primary and
// 1920 x 1080 right of it): one surface pair on each monitor, each screen showing its
// own wallpaper behind its own icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopShellFixture.h"
#include "HostUnderTest.h"
#include "ShellProtocol.h"
#include "base/Handles.h"
#include "base/Window.h"
#include "base/WineShim.h"

namespace {

using namespace lvtest;
using namespace desktopshell;

// Two clearly different colours, so one pixel tells which monitor's display is drawn there.
constexpr COLORREF kFirstColour = RGB(40, 200, 90);
constexpr COLORREF kSecondColour = RGB(220, 120, 30);

// Takes the size from the surface at the moment of the call. When a surface changes size later,
// the display has to be resized with it, which the last test checks.
void CreateDisplay(HWND surface, COLORREF colour) {
    RECT client{};
    GetClientRect(surface, &client);
    CreateColourDisplay(surface, 0, 0, client.right, client.bottom, colour);
}

// Runs on through the whole suite, so tests compare it with a value saved beforehand. The one
// check for exactly 1 holds only while no earlier test has changed the monitors.
int g_monitorsChanged = 0;
void FirstMonitorDisplay(HWND surface, int, int, int, int) { CreateDisplay(surface, kFirstColour); }
// Starts at 1 because monitor 1, index 0, is filled by FirstMonitorDisplay. The call is counted
// even when no other monitor is left. A surface that already has a child is passed over, so a
// repeated call does not stack a second display on it.
void OtherMonitorDisplays() {
    ++g_monitorsChanged;
    for (size_t i = 1; i < lvtest::CurrentHost().MonitorCount(); ++i) {
        if (!GetWindow(lvtest::CurrentHost().VideoSurface(i), GW_CHILD)) CreateDisplay(lvtest::CurrentHost().VideoSurface(i), kSecondColour);
    }
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Place among its siblings, 0 on top.
int ZOrder(HWND window) {
    int place = 0;
    // With a video surface directly above a browser surface and nothing else, the video surface
    // gets 0 and the browser surface 1. A smaller number therefore means nearer the top.
    for (HWND w = GetWindow(window, GW_HWNDFIRST); w && w != window; w = GetWindow(w, GW_HWNDNEXT)) ++place;
    return place;
}

std::string Describe(POINT p) {
    COLORREF c = ScreenPixel(p.x, p.y);
    // wsprintfA is not told the buffer size. The longest text is 55 characters, with two
    // 11-character coordinates and three 3-digit colour parts, so 96 is enough.
    char text[96];
    wsprintfA(text, "at %d,%d the screen shows %d,%d,%d", p.x, p.y, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Polls instead of reading once, because the picture reaches the screen some time after the
// windows change. It returns as soon as the colour matches.
bool Shows(POINT p, COLORREF colour) {
    return WaitUntil([&] { return ColourNear(ScreenPixel(p.x, p.y), colour); }, 5000);
}

// The tests share one shell and one host, so what a test does to the monitors stays for the next
// one. A test that changes them has to put them back.
class TwoMonitors : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The shell comes first because the host needs a desktop to go into.
        shell_ = new DesktopShell("classic");
        host_ = new HostUnderTest({nullptr, FirstMonitorDisplay, nullptr, nullptr, OtherMonitorDisplays});
        SettleShell(shell_->progman());
        PumpMessages(300);
    }
    static void TearDownTestSuite() {
        // The reverse of the set-up order: the host's windows lie inside the shell's and would go
        // down with them if the shell ended first.
        delete host_;
        delete shell_;
    }
    static DesktopShell* shell_;
    static HostUnderTest* host_;
};
DesktopShell* TwoMonitors::shell_ = nullptr;
HostUnderTest* TwoMonitors::host_ = nullptr;

TEST_F(TwoMonitors, TheMachineHasTwoMonitorsSideBySide) {
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "this test needs LV_SCREENS with two screens";
    // 1280 + 1920 = 3200, the two widths side by side.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    RECT progman = ScreenRect(shell_->progman());
    EXPECT_EQ(progman.right - progman.left, 3200) << "the stand-in shell does not cover both monitors";
}

TEST_F(TwoMonitors, EachMonitorHasItsSurfacesExactlyOverIt) {
    ASSERT_EQ(lvtest::CurrentHost().MonitorCount(), 2u);
    // Right and bottom are exclusive: monitor 2 runs from 1280 to 3200, which is 1920 wide, and
    // both monitors start at the top edge 0.
    const RECT expected[] = {{0, 0, 1280, 800}, {1280, 0, 3200, 1080}};
    const char* videoNames[] = {"外形框2", "外形框2.2"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        for (HWND surface : {lvtest::CurrentHost().BrowserSurface(i), lvtest::CurrentHost().VideoSurface(i)}) {
            RECT r = ScreenRect(surface);
            EXPECT_TRUE(EqualRect(&r, &expected[i])) << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        }
        char name[64] = {};
        GetWindowTextA(lvtest::CurrentHost().VideoSurface(i), name, sizeof name);
        EXPECT_STREQ(name, videoNames[i]);
        EXPECT_LT(ZOrder(lvtest::CurrentHost().VideoSurface(i)), ZOrder(lvtest::CurrentHost().BrowserSurface(i))) << "the video surface is not above";
    }
    // GW_CHILD gives the topmost child, so this places monitor 1's video surface above the
    // surfaces of both monitors.
    EXPECT_EQ(GetWindow(host_->host(), GW_CHILD), lvtest::CurrentHost().VideoSurface(0)) << "monitor 1's video surface is not on top";
    EXPECT_EQ(g_monitorsChanged, 1) << "the wallpaper step for the other monitors ran once at creation";
}

TEST_F(TwoMonitors, EachScreenShowsItsWallpaperBehindItsIcons) {
    SaveScreenshot("desktop-two-monitors");
    // The middle of each screen and points a few pixels inside its corners. {1290, 10} lies just
    // 10 pixels past the border at 1280, so a display shifted to the right would miss it.
    const POINT firstScreen[] = {{640, 400}, {1270, 790}, {4, 4}};
    const POINT secondScreen[] = {{2240, 540}, {1290, 10}, {3190, 1070}};
    for (POINT p : firstScreen) EXPECT_TRUE(Shows(p, kFirstColour)) << Describe(p);
    for (POINT p : secondScreen) EXPECT_TRUE(Shows(p, kSecondColour)) << Describe(p);
    for (int i = 0; i < kIconCount; ++i) {
        POINT first = IconPictureMiddle(i);
        // The same icon is expected at the same offset on monitor 2: a picture at x = 40 is looked
        // for again at x = 1320.
        POINT second{first.x + 1280, first.y};
        EXPECT_TRUE(Shows(first, kPictureColour)) << "icon " << i << " on monitor 1: " << Describe(first);
        EXPECT_TRUE(Shows(second, kPictureColour)) << "icon " << i << " on monitor 2: " << Describe(second);
    }
}

TEST_F(TwoMonitors, ADisplayChangeThatLeavesTheMonitorsKeepsEverySurface) {
    HWND before[] = {lvtest::CurrentHost().BrowserSurface(0), lvtest::CurrentHost().VideoSurface(0), lvtest::CurrentHost().BrowserSurface(1), lvtest::CurrentHost().VideoSurface(1)};
    const int changes = g_monitorsChanged;
    // Sent, not posted, so the shell has dealt with the change before the host looks at the
    // monitors.
    SendMessageA(shell_->progman(), WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 800));
    lvtest::CurrentHost().FollowMonitorChange();
    HWND after[] = {lvtest::CurrentHost().BrowserSurface(0), lvtest::CurrentHost().VideoSurface(0), lvtest::CurrentHost().BrowserSurface(1), lvtest::CurrentHost().VideoSurface(1)};
    // Indexes 0 and 1 are monitor 1's browser and video surfaces, 2 and 3 those of monitor 2.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(before[i], after[i]) << "surface " << i << " was made again";
    EXPECT_EQ(g_monitorsChanged, changes) << "the wallpaper was put on the monitors again";
    EXPECT_TRUE(Shows(POINT{2240, 540}, kSecondColour));
}

// Monitors that come, go and change size cannot be made under Xephyr: the host is
// handed the lists the system would report.
TEST_F(TwoMonitors, SurfacesFollowMonitorsThatGoComeBackAndChangeSize) {
    // The real list, kept to build the changed lists from and to restore at the end.
    const std::vector<lv::MonitorPlace> both = lv::EnumerateMonitors();
    ASSERT_EQ(both.size(), 2u);
    HWND firstVideo = lvtest::CurrentHost().VideoSurface(0), secondVideo = lvtest::CurrentHost().VideoSurface(1);
    HWND firstDisplay = GetWindow(firstVideo, GW_CHILD);
    const int changes = g_monitorsChanged;

    lvtest::CurrentHost().FollowMonitors({both[0]});
    EXPECT_EQ(lvtest::CurrentHost().MonitorCount(), 1u);
    EXPECT_FALSE(IsWindow(secondVideo)) << "the surfaces of the monitor gone stay";
    EXPECT_EQ(lvtest::CurrentHost().VideoSurface(0), firstVideo);
    EXPECT_EQ(GetWindow(firstVideo, GW_CHILD), firstDisplay) << "monitor 1's wallpaper was made again";
    // The callback runs on each change of the list, even this one, which leaves it no monitor to
    // fill.
    EXPECT_EQ(g_monitorsChanged, changes + 1);
    RECT host = ScreenRect(host_->host());
    EXPECT_EQ(host.right - host.left, 1280);

    // Back again, and monitor 1 at a smaller size: its surfaces and what they show follow.
    std::vector<lv::MonitorPlace> smaller = both;
    // Only the list changes; the real screen stays 1280 x 800. That is why monitor 1 is checked by
    // window size here and not by pixels.
    smaller[0].screen = RECT{0, 0, 1024, 768};
    lvtest::CurrentHost().FollowMonitors(smaller);
    ASSERT_EQ(lvtest::CurrentHost().MonitorCount(), 2u);
    EXPECT_EQ(lvtest::CurrentHost().VideoSurface(0), firstVideo);
    EXPECT_EQ(g_monitorsChanged, changes + 2);
    RECT display = ScreenRect(firstDisplay);
    EXPECT_EQ(display.right - display.left, 1024);
    EXPECT_EQ(display.bottom - display.top, 768);
    // Monitor 2's surfaces are new and empty after its return, so this colour shows that the
    // callback filled them again.
    EXPECT_TRUE(Shows(POINT{2240, 540}, kSecondColour)) << Describe(POINT{2240, 540});
    char name[64] = {};
    GetWindowTextA(lvtest::CurrentHost().VideoSurface(1), name, sizeof name);
    EXPECT_STREQ(name, "外形框2.2");

    // Gives monitor 1 its real size back, which makes the pixel check valid again and leaves the
    // shared host as the other tests expect it.
    lvtest::CurrentHost().FollowMonitors(both);
    display = ScreenRect(firstDisplay);
    EXPECT_EQ(display.right - display.left, 1280);
    EXPECT_TRUE(Shows(POINT{640, 400}, kFirstColour)) << Describe(POINT{640, 400});
}

}  // namespace
