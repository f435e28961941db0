// The wallpaper stays behind the desktop icons whatever the panel does: minimised to
// the notification area and brought back, again and again, over a playing video.
#include <gtest/gtest.h>

#include "PanelDriver.h"
#include "ProgramFixture.h"
#include "ShellProtocol.h"
#include "TestSupport.h"

namespace {

using namespace lvtest;

constexpr COLORREF kRed = RGB(0xE0, 0, 0);

// True when window a is above window b among the top-level windows.
bool Above(HWND a, HWND b) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == a) return true;
        if (w == b) return false;
    }
    return false;
}

TEST(WallpaperBehind, MinimisingAndRestoringThePanelOverAPlayingVideoLeavesTheIconsAndTheTrayInFront) {
    RunningPanel program;
    program.AddClip("red.mp4");
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    panel.DoubleClickItem("超级列表框1", 1);
    ASSERT_TRUE(WaitUntil([] { return ColourNear(WallpaperPixel(), kRed, 40); }, 30000)) << "the video does not play";
    HWND tray = WineTrayWindow();
    ASSERT_NE(tray, nullptr);
    const POINT icon{desktopshell::IconPicture(0).left + 4, desktopshell::IconPictureMiddle(0).y};
    const auto iconShows = [&] {
        return WaitUntil([&] { return ColourNear(ScreenPixel(icon.x, icon.y), desktopshell::kPictureColour); }, 5000);
    };
    const auto hostBehind = [&] {
        HWND hostRoot = GetAncestor(panel.Host(), GA_ROOT);
        return hostRoot != nullptr && hostRoot != panel.Host() && Above(tray, hostRoot);
    };
    ASSERT_TRUE(iconShows()) << "the icons are not in front to begin with";
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE(round);
        PostMessageA(panel.panel(), WM_SYSCOMMAND, SC_MINIMIZE, 0);  // what the title bar's button sends
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel.panel()); }, 5000)) << "the panel did not go";
        EXPECT_TRUE(iconShows()) << "the icons are covered with the panel minimised";
        EXPECT_TRUE(hostBehind()) << "the host left its place with the panel minimised";
        ClickFirstTrayIcon(TrayClick::kLeft);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(panel.panel()) && !IsIconic(panel.panel()); }, 5000))
            << "the panel did not come back";
        panel.Idle();
        EXPECT_TRUE(iconShows()) << "the icons are covered with the panel back";
        EXPECT_TRUE(hostBehind()) << "the host left its place with the panel back";
        EXPECT_TRUE(Above(panel.panel(), GetAncestor(panel.Host(), GA_ROOT))) << "the host covers the panel";
        if (HasFailure()) break;
    }
    SaveScreenshot("e2e-behind-after-minimising");
    EXPECT_TRUE(ColourNear(WallpaperPixel(), kRed, 40)) << "the video is no longer on the desktop";
    EXPECT_TRUE(program.Close());
}

// With no desktop to go behind (the shell not there yet at start), the host is a window
// of its own, owned by the panel: shown, it would cover the panel, the tray and every
// other window, and nothing could bring the panel back. It stays hidden instead.
TEST(WallpaperBehind, WithoutADesktopToGoBehindTheHostNeverCoversThePanel) {
    ProgramFixture program;
    MakeDirectories(program.runDirectory() / "dongtai");
    ASSERT_TRUE(CopyFileA(PanelClip("red.mp4").c_str(), (program.runDirectory() / "dongtai\\red.mp4").c_str(), FALSE));
    Process* copy = nullptr;
    HWND panelWindow = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panelWindow, nullptr);
    PanelDriver panel(panelWindow, copy->id);
    panel.DoubleClickItem("超级列表框1", 1);
    panel.Idle();
    PumpMessages(3000);  // time for the video to open and the host to be shown
    HWND host = panel.Host();
    ASSERT_NE(host, nullptr);
    SaveScreenshot("e2e-behind-no-desktop");
    const bool hostOnTop = IsWindowVisible(host) && GetAncestor(host, GA_PARENT) == GetDesktopWindow();
    EXPECT_FALSE(hostOnTop) << "a host outside the desktop's windows is shown over everything";
    RECT r{};
    GetWindowRect(panelWindow, &r);
    EXPECT_FALSE(ColourNear(ScreenPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), kRed, 40))
        << "the video covers the panel";
}

}  // namespace
