// The web wallpaper where it belongs: the real host window behind the icons of the
// desktop stand-in, the real browser on its surface "外形框1", drawn through the
// foreign-parent shim from the bridge's decoder thread.
#include <gtest/gtest.h>

#include <string>

#include "DesktopShellFixture.h"
#include "HostUnderTest.h"
#include "ShellProtocol.h"
#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "desktop/HostWindow.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

using namespace lvtest;

constexpr COLORREF kPageColour = RGB(40, 170, 200);

std::string Weidong() { return lv::RunDirectory() + "\\weidong"; }

TEST(WebWallpaperOnTheDesktop, ShowsBehindTheIconsAndEmptiesForAVideo) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    lv::InitBrowserRuntime();
    MakeDirectories(Weidong() + "\\Known");
    ASSERT_TRUE(WriteFileBytes(Weidong() + "\\Known\\index.html",
                               "<!DOCTYPE html><style>@keyframes spin{to{transform:rotate(360deg)}}</style>"
                               "<body style=\"margin:0;height:100vh;background:rgb(40,170,200)\">"
                               "<div style=\"position:absolute;left:50%;bottom:60px;width:40px;height:40px;"
                               "background:#fff;animation:spin 1s linear infinite\"></div>"));
    // An animated page, so frames keep coming. Asked for before the browser exists, as a
    // start-up restore is.
    {
        HostUnderTest loaded({[](HWND surface, int width, int height) { lvtest::Web().CreateBrowser(surface, width, height); }, nullptr});
        ASSERT_NE(loaded.host(), nullptr);
        ShowWindow(lvtest::CurrentHost().VideoSurface(), SW_HIDE);
        lvtest::Web().Load("Known");
        ASSERT_TRUE(WaitUntil([] { return lvtest::Web().browserWindow() != nullptr; }, 30000, 50));
        EXPECT_EQ(GetParent(lvtest::Web().browserWindow()), lvtest::CurrentHost().BrowserSurface());

        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        const POINT away[] = {{width / 2, height / 2}, {width - 6, height - 6}, {width - 40, 30}};
        for (POINT p : away) {
            EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(p.x, p.y), kPageColour, 16); }, 20000))
                << "the page does not show at " << p.x << "," << p.y;
        }
        // The page keeps drawing frames; the icons stay in front of it.
        PumpMessages(1000);
        for (int i = 0; i < desktopshell::kIconCount; ++i) {
            POINT p = desktopshell::IconPictureMiddle(i);
            EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(p.x, p.y), desktopshell::kPictureColour); }, 3000))
                << "icon " << i << " is hidden";
        }
        SaveScreenshot("web-desktop-known-page");

        // One of the sample wallpapers, as the panel would pick it.
        std::string sample = SourceDirectory() + "\\samples\\aurora";
        if (FileExists(sample + "\\index.html")) {
            CopyTree(sample, Weidong() + "\\aurora");
            lvtest::Web().Load("aurora");
            EXPECT_TRUE(WaitUntil([&] { return !ColourNear(ScreenPixel(width / 2, height / 2), kPageColour, 16); }, 20000));
            PumpMessages(2000);
            SaveScreenshot("web-desktop-sample-aurora");
        }

        // Opening a video empties the page: the surface goes black at once.
        lvtest::Web().ClearPage();
        EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(width / 2, height / 2), RGB(0, 0, 0), 8); }, 5000));
    }
    PumpMessages(300);
    RemoveTree(Weidong());
}

}  // namespace
