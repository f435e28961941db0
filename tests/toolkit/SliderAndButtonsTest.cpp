/*
 * Exercises the toolkit's slider, buttons, group box, edit box, timer and label in a real, shown
 * window. Each test builds its own TestWindow first, creates the controls on its handle, and hooks
 * callbacks that write to local variables. Input then comes from the helpers of ToolkitTest.h,
 * which pump messages before they return, so the callbacks have run by the time the expectations
 * read those variables. Where a control has both a setter and a callback, the tests hold them
 * apart: a change by the user is reported, a change from code is not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTest.h"
#include "toolkit/Buttons.h"
#include "toolkit/EditBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/Slider.h"
#include "toolkit/Timer.h"

namespace {
using namespace lvtest;
using namespace lv::toolkit;

TEST(Slider, ReportsEveryChangeWhileDragged) {
    TestWindow window;
    Slider slider;
    ASSERT_TRUE(slider.Create(window.hwnd(), "音量", 20, 20, 218, 26));
    std::vector<int> reported;
    slider.onPositionChanged = [&](int position) {
        EXPECT_EQ(position, slider.position()) << "reported before the position changed";
        reported.push_back(position);
    };
    // 13 is half the slider's height of 26, so the pointer stays on its middle line throughout the
    // drag.
    Press(TestWindow::ScreenOf(slider.hwnd(), slider.ThumbX(0), 13));
    // Move in single pixels to the far end and a little past it.
    for (int x = slider.ThumbX(0); x <= slider.ThumbX(100) + 10; ++x) {
        MoveMouseTo(TestWindow::ScreenOf(slider.hwnd(), x, 13));
    }
    Release(TestWindow::ScreenOf(slider.hwnd(), slider.ThumbX(100) + 10, 13));
    Settle();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 100);
    EXPECT_EQ(slider.position(), 100);
    // Holds only while the thumb's way from 0 to 100 is at least 100 pixels long, or a move of one
    // pixel would cross two positions. The ten pixels past the end must add nothing, or 100 would
    // appear twice.
    for (size_t i = 1; i < reported.size(); ++i) {
        EXPECT_EQ(reported[i], reported[i - 1] + 1) << "a change was skipped or repeated at " << i;
    }
}

TEST(Slider, KeysStepAndCodeChangesRaiseNothing) {
    TestWindow window;
    Slider slider;
    ASSERT_TRUE(slider.Create(window.hwnd(), "音量", 20, 20, 218, 26));
    std::vector<int> reported;
    slider.onPositionChanged = [&](int position) { reported.push_back(position); };
    // Values from code are clamped to 0..100: 140 gives 100 and -3 gives 0. None of the three
    // calls may show up in `reported`, whose first entry has to come from a key.
    slider.SetPosition(50);
    slider.SetPosition(140);
    EXPECT_EQ(slider.position(), 100);
    slider.SetPosition(-3);
    EXPECT_EQ(slider.position(), 0);
    // Injected keys go to the window with the focus, so without this they would miss the slider.
    SetFocus(slider.hwnd());
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    PressKey(VK_LEFT);
    PressKey(VK_END);
    PressKey(VK_RIGHT);  // at the end: no change
    // From 0: right 1, right 2, left 1, end 100, and the last right adds no entry.
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 1, 100}));
}

TEST(Buttons, ClicksTickBoxesAndPickOneModeOfAGroup) {
    TestWindow window;
    GroupBox group;
    ASSERT_TRUE(group.Create(window.hwnd(), "分组框EX1", 20, 20, 200, 160, "壁纸类型"));
    OptionBox option;
    ModeButton video, web;
    PushButton button;
    ASSERT_TRUE(option.Create(group.hwnd(), "选择框1", 10, 24, 150, 24, "开机自动启动"));
    ASSERT_TRUE(video.Create(group.hwnd(), "单选框EX1", 10, 56, 150, 24, "动态壁纸"));
    ASSERT_TRUE(web.Create(group.hwnd(), "单选框EX2", 10, 86, 150, 24, "微动态壁纸"));
    ASSERT_TRUE(button.Create(group.hwnd(), "按钮1", 10, 116, 75, 32, "暂停"));
    std::vector<std::string> events;
    // Reads the state inside the callback, so checked() must already have its new value when
    // onClick runs.
    option.onClick = [&] { events.push_back(option.checked() ? "ticked" : "unticked"); };
    video.onClick = [&] { events.push_back("video"); };
    web.onClick = [&] { events.push_back("web"); };
    button.onClick = [&] { button.SetCaption(button.caption() == "暂停" ? "播放" : "暂停"); };
    // Chosen from code, so "video" must not appear in `events`. The click on web below has to
    // clear this choice by itself.
    video.SetChecked(true);

    Click(TestWindow::ScreenOf(option.hwnd(), 8, 12));
    // A second click at another place in the control, x 60 instead of 8, must toggle it as well.
    Click(TestWindow::ScreenOf(option.hwnd(), 60, 12));
    Click(TestWindow::ScreenOf(web.hwnd(), 8, 12));
    Click(TestWindow::ScreenOf(button.hwnd(), 30, 16));
    EXPECT_EQ(events, (std::vector<std::string>{"ticked", "unticked", "web"}));
    EXPECT_FALSE(video.checked());
    EXPECT_TRUE(web.checked());
    EXPECT_EQ(button.caption(), "播放");
    char text[64] = {};
    GetWindowTextA(button.hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "播放") << "the caption is the window text";

    // Positions inside the group are relative to it.
    RECT groupRect{}, optionRect{};
    // Both rectangles are in screen coordinates. The differences equal the 10 and 24 given to
    // Create only while the group's client area starts at its window corner.
    GetWindowRect(group.hwnd(), &groupRect);
    GetWindowRect(option.hwnd(), &optionRect);
    EXPECT_EQ(optionRect.left - groupRect.left, 10);
    EXPECT_EQ(optionRect.top - groupRect.top, 24);
    // A press that leaves the button before release is no click.
    Press(TestWindow::ScreenOf(button.hwnd(), 30, 16));
    // The button is 32 high, so y 80 lies below it. A click counted here would turn the caption
    // back to 暂停.
    Release(TestWindow::ScreenOf(button.hwnd(), 30, 80));
    EXPECT_EQ(button.caption(), "播放");
}

TEST(EditBox, TypingRaisesContentChangedButSettingFromCodeDoesNot) {
    TestWindow window;
    EditBox box;
    ASSERT_TRUE(box.Create(window.hwnd(), "编辑框EX1", 20, 20, 60, 24, "10"));
    int changes = 0;
    box.onContentChanged = [&] { ++changes; };
    EXPECT_EQ(box.content(), "10");
    box.SetContent("25");
    EXPECT_EQ(changes, 0);
    Click(TestWindow::ScreenOf(box.hwnd(), 40, 12));
    // The click gives the box the focus but may put the caret anywhere; End moves it behind "25",
    // so that the typed text is appended.
    PressKey(VK_END);
    TypeText(L"5分");
    EXPECT_EQ(box.content(), "255分");
    // One change for each typed character; the click and the End key add none.
    EXPECT_EQ(changes, 2);
    box.SetHighlighted(true);
    EXPECT_TRUE(box.highlighted());
    box.SetHighlighted(false);
    EXPECT_FALSE(box.highlighted());
}

TEST(Timer, TicksAtItsPeriodAndStopsAtZero) {
    TestWindow window;
    Timer timer;
    ASSERT_TRUE(timer.Create(window.hwnd(), "时钟1"));
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    PumpMessages(150);
    EXPECT_EQ(ticks, 0) << "a timer of period 0 ticked";
    timer.SetPeriod(30);
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 3000));
    timer.SetPeriod(0);
    // Leaves time for a tick already under way before the count is taken.
    PumpMessages(50);
    int stopped = ticks;
    PumpMessages(200);
    EXPECT_EQ(ticks, stopped);
    EXPECT_EQ(FindControl(window.hwnd(), "时钟1"), timer.hwnd());
}

TEST(Label, FontIsReadableAndCaptionKeepsTheNameFindable) {
    TestWindow window;
    Label big, small;
    ASSERT_TRUE(big.Create(window.hwnd(), "标签EX1", 20, 20, 72, 72));
    ASSERT_TRUE(small.Create(window.hwnd(), "标签EX3", 20, 100, 72, 26, "音量："));
    big.SetFont(Font::SimSun(12));
    EXPECT_EQ(big.font().Face(), "宋体");
    EXPECT_EQ(big.font().PointSize(), 12);
    EXPECT_EQ(small.font().Face(), "宋体");
    EXPECT_EQ(small.font().PointSize(), kDefaultFontSize);
    EXPECT_NE(FontHandle(big.font(), 96), FontHandle(small.font(), 96));
    // 宋体 must map to a real CJK face in this prefix.
    LOGFONTW description{};
    GetObjectW(FontHandle(big.font(), 96), sizeof description, &description);
    // 12 points at 96 dots an inch are 12 * 96 / 72 = 16 pixels; a negative lfHeight asks for that
    // character height, not the cell height.
    EXPECT_EQ(description.lfHeight, -16);
    // In this process the name is found through the property, whatever the caption.
    EXPECT_EQ(FindControl(window.hwnd(), "标签EX1"), big.hwnd());
    EXPECT_EQ(FindControl(window.hwnd(), "标签EX3"), small.hwnd());
    char text[64] = {};
    GetWindowTextA(small.hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "音量：");
}

}  // namespace
