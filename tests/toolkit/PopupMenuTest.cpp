#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ToolkitTest.h"
#include "toolkit/ImageList.h"
#include "toolkit/PopupMenu.h"

namespace {
using namespace lvtest;
using lv::toolkit::MenuLook;
using lv::toolkit::PopupMenu;
using Call = std::pair<int, int>;

std::string MenuSkin() { return ReadFileBytes(BuildDirectory() + "\\assets\\menu_skin.bin"); }

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        MenuLook look;
        look.skin = MenuSkin();
        ASSERT_EQ(look.skin.size(), 6560u);
        menu.Create(look, [this](int item, int code) {
            if (code != PopupMenu::kOpened) calls.emplace_back(item, code);
        });
        menu.AddItem("渐变皮肤");
        menu.AddItem("黑色皮肤");
        menu.AddItem("使用其他颜色");
    }
    POINT ItemCentre(int item) const {
        RECT r = menu.ItemScreenRect(item);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    TestWindow window;
    PopupMenu menu;
    std::vector<Call> calls;
};

TEST_F(PopupMenuTest, ChoosingItemOneCallsBackWithOneAndFourteen) {
    menu.PopUpAt(200, 200, window.hwnd());
    Settle();
    ASSERT_TRUE(menu.open());
    Click(ItemCentre(1));
    EXPECT_EQ(calls, std::vector<Call>{Call(1, 14)});
    EXPECT_FALSE(menu.open());
}

TEST_F(PopupMenuTest, EachItemReportsItsOwnNumber) {
    for (int item : {3, 2}) {
        menu.PopUpAt(240, 180, window.hwnd());
        Settle();
        Click(ItemCentre(item));
    }
    EXPECT_EQ(calls, (std::vector<Call>{Call(3, 14), Call(2, 14)}));
}

TEST_F(PopupMenuTest, PopsUpAtTheMousePosition) {
    MoveMouseTo(POINT{300, 260});
    menu.PopUp(window.hwnd());
    Settle();
    RECT first = menu.ItemScreenRect(1);
    EXPECT_NEAR(first.left, 300, 6);
    EXPECT_NEAR(first.top, 260, 6);
    menu.Close();
}

TEST_F(PopupMenuTest, DismissingChoosesNothing) {
    menu.PopUpAt(200, 200, window.hwnd());
    Settle();
    Click(POINT{600, 500});  // outside the menu
    EXPECT_FALSE(menu.open());
    menu.PopUpAt(200, 200, window.hwnd());
    Settle();
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(menu.open());
    EXPECT_EQ(calls, (std::vector<Call>{Call(0, PopupMenu::kDismissed), Call(0, PopupMenu::kDismissed)}));
}

TEST_F(PopupMenuTest, KeyboardChoosesTheHighlightedItem) {
    menu.PopUpAt(200, 200, window.hwnd());
    Settle();
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_EQ(calls, std::vector<Call>{Call(2, 14)});
}

TEST_F(PopupMenuTest, ItemIconsTakeAPictureNumberOrNone) {
    lv::toolkit::ImageList images;
    int tick = images.PictureAt(images.Add(TestImage("red40x30.png")));
    menu.SetItemIcon(2, tick);
    EXPECT_EQ(menu.ItemIcon(2), tick);
    menu.SetItemIcon(2, 0);
    EXPECT_EQ(menu.ItemIcon(2), 0);
    menu.SetItemIcon(9, tick);  // no such item
    EXPECT_EQ(menu.ItemIcon(9), 0);
    EXPECT_EQ(menu.ItemText(3), "使用其他颜色");
}

TEST_F(PopupMenuTest, UnknownSkinBytesStillGiveAWorkingMenu) {
    PopupMenu plain;
    std::vector<Call> plainCalls;
    MenuLook look;
    look.skin = "LVMSKIN";  // too short: the built-in look is used
    plain.Create(look, [&](int item, int code) {
        if (code == PopupMenu::kItemChosen) plainCalls.emplace_back(item, code);
    });
    plain.AddItem("打开目录");
    plain.PopUpAt(220, 220, window.hwnd());
    Settle();
    RECT r = plain.ItemScreenRect(1);
    Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(plainCalls, std::vector<Call>{Call(1, 14)});
}

}  // namespace
