/*
 * Checks real screen pixels to see that the wallpaper shows behind the desktop icons. A test
 * starts a shell with a given layout, puts a host into it whose browser and video surfaces hold
 * plain colour displays, and then samples points between the icons and in the middle of the icon
 * pictures. Where pixels cannot be relied on, window order, visibility and size are checked
 * instead. The shell is declared before the host, so the host is destroyed first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopShellFixture.h"
#include "HostUnderTest.h"
#include "ShellProtocol.h"
#include "base/WineShim.h"
#include "base/Handles.h"
#include "base/Window.h"

namespace {

using namespace lvtest;
using namespace desktopshell;

// Each surface has its own colour, so a pixel tells which of the two is on top, or black when
// neither has a display.
constexpr COLORREF kBrowserColour = RGB(220, 40, 60);
constexpr COLORREF kVideoColour = RGB(40, 200, 90);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void CreateDisplay(HWND surface, int x, int y, int width, int height, COLORREF colour) {
    CreateColourDisplay(surface, x, y, width, height, colour);
}

void BrowserDisplay(HWND surface, int width, int height) { CreateDisplay(surface, 0, 0, width, height, kBrowserColour); }
void VideoDisplay(HWND surface, int x, int y, int width, int height) {
    CreateDisplay(surface, x, y, width, height, kVideoColour);
}

// Places where the wallpaper shows: away from the icons, between two icons, far corner.
std::vector<POINT> WallpaperPoints() {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT first = IconCell(0);
    // On a 1280 x 800 screen the first points are (640, 400), (1274, 794) and (4, 4). The last
    // lies halfway down the gap below the first icon's cell: with a spacing of 100 and a cell
    // height of 80 it would be 10 pixels under the cell.
    return {{width / 2, height / 2}, {width - 6, height - 6}, {4, 4},
            {(first.left + first.right) / 2, first.bottom + (kIconSpacing - kCellHeight) / 2}};
}

bool ShowsColour(POINT p, COLORREF colour, DWORD timeoutMs = 3000) {
    return WaitUntil([&] { return ColourNear(ScreenPixel(p.x, p.y), colour); }, timeoutMs);
}

std::string Describe(POINT p) {
    COLORREF c = ScreenPixel(p.x, p.y);
    char text[96];
    // The text is built only when an assertion fails, so it gives the colour found after the wait
    // has run out.
    wsprintfA(text, "at %d,%d the screen shows %d,%d,%d", p.x, p.y, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

void ExpectIconsInFront() {
    for (int i = 0; i < kIconCount; ++i) {
        POINT p = IconPictureMiddle(i);
        EXPECT_TRUE(ShowsColour(p, kPictureColour)) << "icon " << i << " is not in front: " << Describe(p);
    }
}

void ExpectWallpaper(COLORREF colour) {
    for (POINT p : WallpaperPoints()) EXPECT_TRUE(ShowsColour(p, colour)) << Describe(p);
}

TEST(WallpaperPixels, TheHostsOwnBlackShowsBehindTheIcons) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    // The bare desktop colour has to show first; otherwise black further down would not prove that
    // the host drew it.
    for (POINT p : WallpaperPoints()) ASSERT_TRUE(ShowsColour(p, kDesktopColour)) << "no desktop: " << Describe(p);

    // Without callbacks nothing is put on the surfaces, so the host's own background is what
    // remains to be seen.
    HostUnderTest loaded;
    ExpectWallpaper(kBlack);
    ExpectIconsInFront();
    SaveScreenshot("desktop-host-black");
}

struct PixelCase {
    const char* layout;
    bool pixelsTrusted;  // sibling windows of two processes are not composited on the newer layout
};

class WallpaperLayouts : public testing::TestWithParam<PixelCase> {};

TEST_P(WallpaperLayouts, IconsAreDrawnOverTheWallpaperAndItShowsEverywhereElse) {
    const PixelCase& c = GetParam();
    DesktopShell shell(c.layout);
    ASSERT_TRUE(shell.started());
    HostUnderTest loaded({BrowserDisplay, VideoDisplay});
    HWND host = loaded.host();
    ASSERT_NE(host, nullptr);
    SettleShell(shell.progman());
    PumpMessages(200);
    SaveScreenshot(std::string("desktop-") + c.layout);

    // Layouts with reliable pixels end here; the window checks below run only for the others.
    if (c.pixelsTrusted) {
        ExpectWallpaper(kVideoColour);
        ExpectIconsInFront();
        return;
    }
    // The same picture told by window state: icons on top, the host right below them,
    // shown, screen-sized, the video surface on top of its browser surface.
    HWND iconView = FindWindowExA(shell.progman(), nullptr, "SHELLDLL_DefView", nullptr);
    ASSERT_NE(iconView, nullptr);
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one just beneath, so these two lines
    // leave no room for a window between the icons and the host.
    EXPECT_EQ(GetWindow(shell.progman(), GW_CHILD), iconView);
    EXPECT_EQ(GetWindow(iconView, GW_HWNDNEXT), host);
    // IsWindowVisible also needs every parent to be visible, so a hidden window further up would
    // fail this as well.
    EXPECT_TRUE(IsWindowVisible(host) && IsWindowVisible(lvtest::CurrentHost().VideoSurface()) && IsWindowVisible(lvtest::CurrentHost().BrowserSurface()));
    EXPECT_EQ(GetWindow(host, GW_CHILD), lvtest::CurrentHost().VideoSurface());
    RECT r{};
    GetWindowRect(host, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
}

const PixelCase kPixelCases[] = {{"classic", true}, {"two-workers", true}, {"24h2", false}};

INSTANTIATE_TEST_SUITE_P(Layouts, WallpaperLayouts, testing::ValuesIn(kPixelCases), [](const auto& info) {
    std::string name = info.param.layout;
    // Test names cannot hold a hyphen: "two-workers" becomes "two_workers".
    for (char& ch : name) if (ch == '-') ch = '_';
    return name;
});

// A desktop still being built when the host went into it can show its empty worker again
// over the wallpaper; the host's once-a-second look (the panel's host watch) hides it.
TEST(WallpaperPixels, AnEmptyWorkerThatComesUpLaterOverTheWallpaperIsHiddenAgain) {
    DesktopShell shell("late-cover");
    ASSERT_TRUE(shell.started());
    HostUnderTest loaded({BrowserDisplay, VideoDisplay});
    PumpMessages(1200);  // the worker shows again
    // No panel runs here, so the test makes the looks itself, handling messages for 300 ms after
    // each so that the windows can follow.
    for (int look = 0; look < 3; ++look) {
        loaded.wallpaperHost().RebuildIfLost(loaded.owner());
        PumpMessages(300);
    }
    SettleShell(shell.progman());
    ExpectWallpaper(kVideoColour);
    ExpectIconsInFront();
}

TEST(WallpaperPixels, ShowingTheVideoSurfaceCoversTheBrowserSurface) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    HostUnderTest loaded({BrowserDisplay, VideoDisplay});
    ExpectWallpaper(kVideoColour);

    // Only visibility changes. The browser colour appearing shows that its display was there all
    // along, covered by the video surface.
    ShowWindow(lvtest::CurrentHost().VideoSurface(), SW_HIDE);
    ExpectWallpaper(kBrowserColour);
    ExpectIconsInFront();

    ShowWindow(lvtest::CurrentHost().VideoSurface(), SW_SHOW);
    ExpectWallpaper(kVideoColour);
    ExpectIconsInFront();
}

}  // namespace
