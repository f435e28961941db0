// Skins from the skin menu: the gradient on "时钟2", black, and a colour of the user's
// own picked in ColorWindow, each saved at once. How a saved skin is applied at the next
// start is checked by the start-up cases in RestoreTest.cpp, which start the program anyway.
#include <gtest/gtest.h>

#include "PanelDriver.h"
#include "ToolkitTest.h"

namespace {

using namespace lvtest;

HWND ColorWindowOf(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowClass(w) == "Lumivane.ColorWindow"; });
}

void ChooseSkin(RunningPanel& program, int item) {
    OpenSkinMenu(program.panel());
    ClickMenuItem(program.processId(), item);
    program.panel().Idle();
}

COLORREF ColourOfSavedText(const std::string& text) {
    unsigned value = static_cast<unsigned>(std::stoll(text));
    return RGB((value >> 16) & 255, (value >> 8) & 255, value & 255);
}

void CloseColorWindow(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    Click(POINT{r.right - 21, r.top + 17});  // its close button
    WaitUntil([&] { return !IsWindow(window); }, 5000);
}

void ShowLayoutAndScreenshot(PanelDriver& panel, const char* button, int width, const char* shot) {
    panel.Click(button);
    EXPECT_TRUE(WaitUntil([&] { return panel.Width() == width; }, 3000)) << button;
    PumpMessages(200);
    if (shot) SaveScreenshot(shot);
}

TEST(Skins, GradientBlackAndOwnColourAreShownSavedAndResumed) {
    RunningPanel program;
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();

    ChooseSkin(program, 1);
    EXPECT_EQ(SavedSetting(program.run(), "皮肤"), "1");
    EXPECT_TRUE(WaitUntil([&] { return SkinMoves(panel); }, 3000)) << "the gradient does not run";
    PumpMessages(1500);
    EXPECT_TRUE(SkinMenuShows(panel, std::vector<int>{1}));
    SaveScreenshot("e2e-panel-skin-gradient");
    ShowLayoutAndScreenshot(panel, "单选框EX2", 844, "e2e-panel-skin-gradient-web-layout");
    ShowLayoutAndScreenshot(panel, "单选框EX1", 436, nullptr);

    // Hidden, the panel paints nothing; shown again it has the gradient's colour of now.
    ShowWindow(panel.panel(), SW_HIDE);
    PumpMessages(1000);
    ShowWindow(panel.panel(), SW_SHOWNA);
    PumpMessages(300);
    EXPECT_TRUE(SkinMoves(panel));
    COLORREF beforeBlack = panel.SkinColour();

    ChooseSkin(program, 2);
    EXPECT_EQ(SavedSetting(program.run(), "皮肤"), "2");
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(panel.SkinColour(), RGB(0, 0, 0), 6); }, 3000));
    EXPECT_FALSE(SkinMoves(panel)) << "black still moves";
    EXPECT_TRUE(SkinMenuShows(panel, std::vector<int>{2}));
    SaveScreenshot("e2e-panel-skin-black");

    // The gradient again carries on from where it stopped, not from its start.
    ChooseSkin(program, 1);
    EXPECT_TRUE(WaitUntil([&] { return !ColourNear(panel.SkinColour(), RGB(0, 0, 0), 6); }, 3000));
    EXPECT_TRUE(ColourNear(panel.SkinColour(), beforeBlack, 48))
        << "resumed at " << std::hex << panel.SkinColour() << " after " << beforeBlack;

    // Own colour, closed without a pick: the colour that was showing is saved, with alpha.
    ChooseSkin(program, 3);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = ColorWindowOf(program.processId())) != nullptr; }, 5000));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 380);
    EXPECT_EQ(r.bottom - r.top, 250);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr) << "ColorWindow has an owner";
    EXPECT_FALSE(IsWindowEnabled(panel.panel())) << "ColorWindow is not modal";
    ASSERT_NE(FindControl(window, "选色板EX1"), nullptr);
    EXPECT_FALSE(SkinMoves(panel)) << "the gradient runs on under the own colour";
    COLORREF showing = panel.SkinColour();
    SaveScreenshot("e2e-panel-colour-window");
    CloseColorWindow(window);
    // Saved once the window is gone.
    EXPECT_TRUE(WaitUntil([&] { return SavedSetting(program.run(), "颜色") != "<none>"; }, 5000));
    EXPECT_TRUE(IsWindowEnabled(panel.panel()));
    EXPECT_EQ(SavedSetting(program.run(), "皮肤"), "3");
    std::string saved = SavedSetting(program.run(), "颜色");
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(saved[0], '-') << saved << ": opaque colours are negative";
    EXPECT_TRUE(ColourNear(ColourOfSavedText(saved), showing, 6)) << saved;

    // Own colour by a drag in the picker: each pick shows on the panel at once.
    ChooseSkin(program, 3);
    ASSERT_TRUE(WaitUntil([&] { return (window = ColorWindowOf(program.processId())) != nullptr; }, 5000));
    RECT picker{};
    GetWindowRect(FindControl(window, "选色板EX1"), &picker);
    POINT from{picker.left + 8 + 20, picker.top + 8 + 170}, to{picker.left + 8 + 180, picker.top + 8 + 10};
    Press(from);
    COLORREF first = panel.SkinColour();
    for (int step = 1; step <= 10; ++step)
        MoveMouseTo(POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
    Release(to);
    panel.Idle();
    COLORREF picked = panel.SkinColour();
    EXPECT_NE(picked, first) << "the drag did not show on the panel";
    EXPECT_GT(GetRValue(picked) + GetGValue(picked) + GetBValue(picked), 200) << "a bright pick is not shown";
    // The window's swatch shows the colour the panel took, not the pick before it; so does
    // a single click after the drag.
    const POINT swatch{picker.left + 298, picker.top + 44};
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(swatch.x, swatch.y), picked, 6); }, 2000))
        << std::hex << ScreenPixel(swatch.x, swatch.y) << " shown for " << picked;
    Click(POINT{picker.left + 8 + 150, picker.top + 8 + 40});
    panel.Idle();
    picked = panel.SkinColour();
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(swatch.x, swatch.y), picked, 6); }, 2000))
        << std::hex << ScreenPixel(swatch.x, swatch.y) << " shown for " << picked << " after a click";
    SaveScreenshot("e2e-panel-colour-window-swatch");
    const std::string before = saved;
    CloseColorWindow(window);
    EXPECT_TRUE(WaitUntil([&] { return SavedSetting(program.run(), "颜色") != before; }, 5000));
    saved = SavedSetting(program.run(), "颜色");
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(saved[0], '-') << saved;
    EXPECT_TRUE(ColourNear(ColourOfSavedText(saved), picked, 6)) << saved;
    EXPECT_TRUE(SkinMenuShows(panel, std::vector<int>{3}));
    SaveScreenshot("e2e-panel-skin-own-colour");
    ShowLayoutAndScreenshot(panel, "单选框EX2", 844, "e2e-panel-skin-own-colour-web-layout");
}

}  // namespace
