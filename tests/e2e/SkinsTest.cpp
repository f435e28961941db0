// Skins from the skin menu: the gradient on "时钟2", black, and a colour of the user's
// own picked in ColorWindow, each saved at once and applied again at the next start.
#include <gtest/gtest.h>

#include "PanelDriver.h"
#include "ToolkitTest.h"

namespace {

using namespace lvtest;

HWND ColorWindowOf(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowClass(w) == "Lumivane.ColorWindow"; });
}

void OpenSkinMenu(RunningPanel& program) {
    program.panel().Focus();
    RECT frame{};
    GetWindowRect(program.panel().panel(), &frame);
    Click(POINT{frame.right - 42 * 2 - 21, frame.top + 17});
    program.panel().Idle();
    WaitUntil([&] { return OpenMenuOf(program.processId()) != nullptr; }, 5000);
    PumpMessages(200);
}

void ChooseSkin(RunningPanel& program, int item) {
    OpenSkinMenu(program);
    ClickMenuItem(program.processId(), item);
    program.panel().Idle();
}

bool SkinMenuShows(RunningPanel& program, const std::vector<int>& ticks) {
    OpenSkinMenu(program);
    bool shown = MenuShowsTicks(program.processId(), ticks);
    program.panel().Key(VK_ESCAPE);
    WaitUntil([&] { return OpenMenuOf(program.processId()) == nullptr; }, 3000);
    return shown;
}

COLORREF ColourOfSavedText(const std::string& text) {
    unsigned value = static_cast<unsigned>(std::stoll(text));
    return RGB((value >> 16) & 255, (value >> 8) & 255, value & 255);
}

bool SkinMoves(PanelDriver& panel) {
    COLORREF before = panel.SkinColour();
    PumpMessages(400);
    return panel.SkinColour() != before;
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
    EXPECT_TRUE(SkinMenuShows(program, std::vector<int>{1}));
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
    EXPECT_TRUE(SkinMenuShows(program, std::vector<int>{2}));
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
    const std::string before = saved;
    CloseColorWindow(window);
    EXPECT_TRUE(WaitUntil([&] { return SavedSetting(program.run(), "颜色") != before; }, 5000));
    saved = SavedSetting(program.run(), "颜色");
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(saved[0], '-') << saved;
    EXPECT_TRUE(ColourNear(ColourOfSavedText(saved), picked, 6)) << saved;
    EXPECT_TRUE(SkinMenuShows(program, std::vector<int>{3}));
    SaveScreenshot("e2e-panel-skin-own-colour");
    ShowLayoutAndScreenshot(panel, "单选框EX2", 844, "e2e-panel-skin-own-colour-web-layout");
}

// Each start also reads back one stored rotation interval (the program starts once per case).
struct SavedSkin {
    const char* name;
    const char* skin;
    const char* colour;
    std::vector<int> ticks;
    bool moves;
    COLORREF title;  // when still
    const char* interval;  // "更换间隔" as stored
    const char* box;       // and as the interval box shows it
};

class SkinAtStart : public ::testing::TestWithParam<SavedSkin> {};

TEST_P(SkinAtStart, IsAppliedWithItsTick) {
    const SavedSkin& c = GetParam();
    RunningPanel program;
    program.WriteSettings({{"皮肤", c.skin}, {"颜色", c.colour}, {"更换间隔", c.interval}});
    ASSERT_TRUE(program.Start());
    EXPECT_EQ(SkinMoves(program.panel()), c.moves) << c.name;
    if (!c.moves) {
        EXPECT_TRUE(ColourNear(program.panel().SkinColour(), c.title, 6)) << c.name;
    }
    EXPECT_TRUE(SkinMenuShows(program, c.ticks)) << c.name;
    EXPECT_EQ(program.panel().EditContent("编辑框EX1"), c.box) << c.name << ", stored interval " << c.interval;
    SaveScreenshot(std::string("e2e-panel-skin-at-start-") + c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Saved, SkinAtStart,
    ::testing::Values(SavedSkin{"gradient", "1", "", {1}, true, 0, "7", "7"},
                      SavedSkin{"black", "2", "-1", {2}, false, RGB(0, 0, 0), "5000", "1440"},
                      SavedSkin{"own_green", "3", "-16744448", {3}, false, RGB(0, 128, 0), "abc", "10"},
                      // Anything else applies no skin: the black of a fresh panel, no tick.
                      SavedSkin{"unknown", "7", "-1", {}, false, RGB(0, 0, 0), "0", "1"}),
    [](const ::testing::TestParamInfo<SavedSkin>& info) { return std::string(info.param.name); });

}  // namespace
