#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "ToolkitTest.h"

namespace {
using namespace lvtest;

HWND VisibleWindowOfClass(DWORD process, const char* className) {
    return FindVisibleWindowOf(process, [&](HWND w) { return WindowClass(w) == className; });
}

// The program's panel is drawn by its skin, whose first title-bar button opens the
// skin menu at the mouse.
TEST(PanelSkin, CoversThePanelAndItsFirstTitleButtonOpensTheSkinMenu) {
    ProgramFixture program;
    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panel, nullptr);
    HWND skin = FindControl(panel, "窗口EX1");
    ASSERT_NE(skin, nullptr);
    RECT client{}, covered{};
    GetClientRect(panel, &client);
    GetClientRect(skin, &covered);
    EXPECT_TRUE(EqualRect(&client, &covered));
    EXPECT_EQ(client.right, 436);

    // Opaque black is the skin a fresh start shows before settings are applied.
    RECT frame{};
    GetWindowRect(panel, &frame);
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(frame.left + 200, frame.top + 6), RGB(0, 0, 0), 6); },
                          5000));

    // Button 1 is the third from the right, 42 pixels each.
    POINT button{frame.right - 42 * 2 - 21, frame.top + 17};
    Click(button);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = VisibleWindowOfClass(copy->id, "Lumivane.PopupMenu")) != nullptr; },
                          5000));
    RECT menuRect{};
    GetWindowRect(menu, &menuRect);
    // Three items of 25 pixels, plus padding and the shadow's room.
    EXPECT_GE(menuRect.bottom - menuRect.top, 3 * 25 + 6);
    EXPECT_LT(menuRect.bottom - menuRect.top, 3 * 25 + 6 + 40);
    EXPECT_LE(std::abs(menuRect.left + 9 - button.x), 12) << "the menu is not at the mouse";
    // The menu's body is drawn: white, right of the item texts.
    EXPECT_TRUE(WaitUntil([&] {
        return ColourNear(ScreenPixel(menuRect.right - 20, (menuRect.top + menuRect.bottom) / 2), RGB(255, 255, 255), 6);
    }, 3000));
    PressKey(VK_ESCAPE);
    PostMessageA(panel, WM_CLOSE, 0, 0);
    EXPECT_EQ(copy->Wait(10000), 0u);
}

}  // namespace
