/*
 * Checks colour conversion against known values, then drives a real picker with the mouse and
 * compares what its callback reports with the colour it holds. Mouse points are taken from the
 * picker's own rectangles and turned into screen positions, so the tests follow its layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTest.h"
#include "toolkit/ColourPicker.h"

namespace {
using namespace lvtest;
using namespace lv::toolkit;

TEST(ColourPicker, HsvConversionRoundTrips) {
    struct Case { Argb colour; double hue, saturation, value; };
    const Case cases[] = {
        {0xFFFF0000, 0, 1, 1},     {0xFF00FF00, 120, 1, 1}, {0xFF0000FF, 240, 1, 1},
        {0xFF000000, 0, 0, 0},     {0xFFFFFFFF, 0, 0, 1},   {0xFF808080, 0, 0, 128 / 255.0},
        {0xFFFF8000, 30.1, 1, 1},  {0xFF3A7BD5, 214.8, 0.728, 0.835},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        Hsv hsv = ArgbToHsv(c.colour);
        // The tolerances allow for the table's rounded figures: 0xFFFF8000 has hue 60 * 128 / 255,
        // about 30.12, listed as 30.1.
        EXPECT_NEAR(hsv.hue, c.hue, 0.5);
        EXPECT_NEAR(hsv.saturation, c.saturation, 0.01);
        EXPECT_NEAR(hsv.value, c.value, 0.01);
        // The computed values go back, not the rounded ones, so the colour must return exactly.
        EXPECT_EQ(HsvToArgb(hsv), c.colour);
    }
}

TEST(ColourPicker, ReportsEveryChangeWhileDragged) {
    TestWindow window;
    ColourPicker picker;
    ASSERT_TRUE(picker.Create(window.hwnd(), "选色板EX1", 8, 32, 360, 208));
    picker.SetColour(0xFFFF0000);
    std::vector<Argb> reported;
    picker.onColourChanged = [&](Argb colour) {
        EXPECT_EQ(colour, picker.colour());
        reported.push_back(colour);
    };
    RECT field = picker.FieldRect();
    Press(TestWindow::ScreenOf(picker.hwnd(), field.left + 5, field.top + 5));
    int moves = 0;
    for (int step = 1; step <= 30; ++step) {
        MoveMouseTo(TestWindow::ScreenOf(picker.hwnd(), field.left + 5 + step * 4, field.top + 5 + step * 4));
        ++moves;
    }
    // The last move also ended at 5 + 30 * 4 = 125, so letting go adds no colour and 31 reports
    // remain: the press and 30 moves.
    Release(TestWindow::ScreenOf(picker.hwnd(), field.left + 125, field.top + 125));
    Settle();
    // The press and each move land on a new colour, and each one is reported once.
    EXPECT_EQ(reported.size(), static_cast<size_t>(moves + 1));
    for (size_t i = 1; i < reported.size(); ++i) EXPECT_NE(reported[i], reported[i - 1]);
    for (Argb colour : reported) EXPECT_EQ(colour >> 24, 0xFFu) << "colours are opaque";
    Hsv last = ArgbToHsv(picker.colour());
    EXPECT_NEAR(last.hue, 0, 1) << "the field keeps the hue";

    // The hue strip changes the hue and reports it.
    RECT hue = picker.HueRect();
    size_t before = reported.size();
    // A third of the way down the strip is a third of 360 degrees, hence 120 below.
    Click(TestWindow::ScreenOf(picker.hwnd(), (hue.left + hue.right) / 2, hue.top + (hue.bottom - hue.top) / 3));
    ASSERT_EQ(reported.size(), before + 1);
    EXPECT_NEAR(ArgbToHsv(picker.colour()).hue, 120, 4);
}

TEST(ColourPicker, SettingTheColourFromCodeRaisesNothing) {
    TestWindow window;
    ColourPicker picker;
    ASSERT_TRUE(picker.Create(window.hwnd(), "选色板EX1", 8, 32, 360, 208));
    int reports = 0;
    picker.onColourChanged = [&](Argb) { ++reports; };
    // The alpha of 0 is replaced by 0xFF, as the next check shows.
    picker.SetColour(0x00123456);
    EXPECT_EQ(picker.colour(), 0xFF123456u);
    EXPECT_EQ(reports, 0);
    // A click where the colour does not change is no change.
    picker.SetColour(0xFFFFFFFF);
    RECT field = picker.FieldRect();
    // This corner of the field is white, the colour just set, so the click changes nothing.
    Click(TestWindow::ScreenOf(picker.hwnd(), field.left, field.top));
    EXPECT_EQ(reports, 0);
}

}  // namespace
