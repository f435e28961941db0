// The program on two monitors side by side (Xephyr: 1280 x 800 primary, 1920 x 1080 to
// its right): the wallpaper on both screens, the same video decoded once.
#include <gtest/gtest.h>

#include <string>

#include "PanelDriver.h"

namespace {

using namespace lvtest;

constexpr COLORREF kRed = RGB(0xE0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 0xC0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xE0);
// Away from the panel (50, 50, 436 wide) and from the icons.
constexpr POINT kFirstScreen{1100, 600};
constexpr POINT kSecondScreen{2500, 700};

bool Shows(POINT p, COLORREF colour) {
    return WaitUntil([&] { return ColourNear(ScreenPixel(p.x, p.y), colour, 40); }, 20000);
}

std::string Describe(POINT p) {
    COLORREF c = ScreenPixel(p.x, p.y);
    return "at " + std::to_string(p.x) + "," + std::to_string(p.y) + " the screen shows " +
           std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

class Monitors : public testing::Test {
protected:
    static void SetUpTestSuite() {
        program_ = new RunningPanel();
        for (const char* clip : {"red.mp4", "green.mp4", "blue.mp4"}) program_->AddClip(clip);  // 1 blue, 2 green, 3 red
        program_->WriteSettings({{"音量", "0"}, {"动态壁纸", "1"}, {"Catalog", program_->Dongtai() + "\\red.mp4"}});
        started_ = program_->Start();
    }
    static void TearDownTestSuite() {
        delete program_;
        program_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started_);
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "this test needs LV_SCREENS with two screens";
    }
    static RunningPanel* program_;
    static bool started_;
};
RunningPanel* Monitors::program_ = nullptr;
bool Monitors::started_ = false;

TEST_F(Monitors, TheRestoredVideoShowsOnBothScreensAndAChoiceChangesBoth) {
    EXPECT_TRUE(Shows(kFirstScreen, kRed)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kRed)) << Describe(kSecondScreen);
    SaveScreenshot("e2e-monitors-red-on-both");
    program_->panel().ClickItem("超级列表框1", 1);
    EXPECT_TRUE(Shows(kFirstScreen, kBlue)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kBlue)) << Describe(kSecondScreen);
}

}  // namespace
