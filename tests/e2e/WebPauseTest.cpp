// "暂停" over a web wallpaper holds the page as standing aside does: the page is told
// setPaused(true), no frames come and the last picture stays; "播放" lets it move again.
// The user's pause and standing aside (here a locked session) combine: the page moves
// only once neither holds. The real program, its real browser, read off the screen.
#include <gtest/gtest.h>

#include <windows.h>
#include <wtsapi32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesktopShellFixture.h"
#include "PanelDriver.h"
#include "ProgramFixture.h"
#include "desktop/CoverWatch.h"

namespace {

using namespace lvtest;

// The page's whole ground changes colour at every frame it draws; two boxes at the
// bottom right show what it was told: how many setPaused(true) (none black, then red,
// green, blue, more white) and the last value (none black, true red, false green).
constexpr char kPage[] =
    "<!DOCTYPE html><body style='margin:0;height:100vh'>"
    "<div id=count style='position:fixed;right:100px;bottom:20px;width:60px;height:60px;background:#000'></div>"
    "<div id=last style='position:fixed;right:20px;bottom:20px;width:60px;height:60px;background:#000'></div>"
    "<script>"
    "let n=0,held=0;"
    "(function f(){n=(n+7)%360;document.body.style.background='hsl('+n+',70%,50%)';requestAnimationFrame(f)})();"
    "window.wallpaperPropertyListener={setPaused:function(p){if(p)held++;"
    "count.style.background=['#000','#f00','#0f0','#00f','#fff'][Math.min(held,4)];"
    "last.style.background=p?'#f00':'#0f0';}};"
    "</script>";

constexpr RECT kProbe{950, 300, 1250, 600};  // right of the wide panel

bool AllBlack(const std::vector<DWORD>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](DWORD p) { return ChannelDifference(p, 0) <= 8; });
}

bool Moving() {
    const std::vector<DWORD> before = ScreenPixels(kProbe);
    PumpMessages(250);
    const std::vector<DWORD> after = ScreenPixels(kProbe);
    return !AllBlack(after) && after != before;
}

// A picture that stays for a good while: the page draws nothing new.
bool Held() {
    const std::vector<DWORD> before = ScreenPixels(kProbe);
    if (AllBlack(before)) return false;
    PumpMessages(1500);
    return ScreenPixels(kProbe) == before;
}

COLORREF CountBox() { return ScreenPixel(GetSystemMetrics(SM_CXSCREEN) - 130, GetSystemMetrics(SM_CYSCREEN) - 50); }
COLORREF LastBox() { return ScreenPixel(GetSystemMetrics(SM_CXSCREEN) - 50, GetSystemMetrics(SM_CYSCREEN) - 50); }

class WebPause : public ::testing::Test {
protected:
    void SetUp() override {
        program_.AddWebWallpaper("moving", kPage);
        program_.WriteSettings({{"动态壁纸", "0"}, {"Catalog", program_.Weidong() + "\\moving\\index.html"}});
        ASSERT_TRUE(program_.Start());
        watch_ = FindWindowOfProcess(program_.processId(), lv::CoverWatch::kClassName, nullptr);
        ASSERT_NE(watch_, nullptr);
        ASSERT_TRUE(WaitUntil(Moving, 30000)) << "the page does not move";
    }
    void Lock(bool locked) {
        PostMessageA(watch_, WM_WTSSESSION_CHANGE, locked ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK, 1);
        PumpMessages(300);
    }
    void Press(const char* expectedAfter) {
        program_.panel().Click("按钮1");
        ASSERT_EQ(program_.panel().Caption("按钮1"), expectedAfter);
    }
    bool BoxesShow(COLORREF count, COLORREF last) {
        return WaitUntil([&] { return ColourNear(CountBox(), count, 60) && ColourNear(LastBox(), last, 60); }, 5000);
    }

    RunningPanel program_{true};
    HWND watch_ = nullptr;
};

TEST_F(WebPause, PauseHoldsThePageAndPlayLetsItMoveOnTogetherWithStandingAside) {
    EXPECT_TRUE(BoxesShow(RGB(0, 0, 0), RGB(0, 0, 0))) << "the page was told something before any pause";

    Press("播放");
    EXPECT_TRUE(WaitUntil(Held, 6000)) << "the page goes on moving under 暂停";
    SaveScreenshot("web-paused");
    Press("暂停");
    EXPECT_TRUE(WaitUntil(Moving, 5000)) << "the page does not move on after 播放";
    EXPECT_TRUE(BoxesShow(RGB(255, 0, 0), RGB(0, 255, 0))) << "the page was not told setPaused(true), then false";

    // Paused, then standing aside and back: the user's pause still holds.
    Press("播放");
    ASSERT_TRUE(WaitUntil(Held, 6000));
    Lock(true);
    Lock(false);
    EXPECT_TRUE(Held()) << "the page moves again after the session was unlocked, though paused";
    Press("暂停");
    EXPECT_TRUE(WaitUntil(Moving, 5000));

    // Standing aside, then paused and played: the page waits for the desktop.
    Lock(true);
    ASSERT_TRUE(WaitUntil(Held, 6000)) << "a locked session does not hold the page";
    Press("播放");
    Press("暂停");
    EXPECT_TRUE(Held()) << "played while the session is locked";
    Lock(false);
    EXPECT_TRUE(WaitUntil(Moving, 5000)) << "the page does not move once neither holds";
    EXPECT_TRUE(BoxesShow(RGB(0, 0, 255), RGB(0, 255, 0))) << "the page was not told each hold once";
    SaveScreenshot("web-played");
}

}  // namespace
