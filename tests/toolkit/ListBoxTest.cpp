#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTest.h"
#include "toolkit/ImageList.h"
#include "toolkit/ListBox.h"

namespace {
using namespace lvtest;
using lv::toolkit::ListBox;

constexpr int kItemHeight = 30;  // the list's row height at 96 DPI
constexpr int kTopPadding = 4;

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(list.Create(window.hwnd(), "超级列表框1", 20, 20, 262, 300));
        for (const char* text : {"a.avi", "c.mkv", "b.mp4", "雨天窗台.avi", "e.wmv"}) list.AddItem(text);
        list.onItemSelected = [this](int item) { selected.push_back(item); };
        list.onDoubleClick = [this] { ++doubleClicks; };
        Settle(100);
    }
    POINT ItemPoint(int item) const {
        return TestWindow::ScreenOf(list.hwnd(), 60, kTopPadding + (item - 1) * kItemHeight + kItemHeight / 2);
    }

    TestWindow window;
    ListBox list;
    std::vector<int> selected;
    int doubleClicks = 0;
};

TEST_F(ListBoxTest, ItemsAreNumberedFromOneInTheOrderAdded) {
    EXPECT_EQ(list.ItemCount(), 5);
    EXPECT_EQ(list.ItemText(1), "a.avi");
    EXPECT_EQ(list.ItemText(3), "b.mp4");
    EXPECT_EQ(list.ItemText(4), "雨天窗台.avi");
    EXPECT_EQ(list.ItemText(0), "");
    EXPECT_EQ(list.ItemText(6), "");
    EXPECT_EQ(list.AddItem("f.ts"), 6);
    EXPECT_EQ(list.Selection(), 0);
}

TEST_F(ListBoxTest, AClickOnItemThreeRaisesItemSelectedWithThree) {
    Click(ItemPoint(3));
    EXPECT_EQ(selected, std::vector<int>{3});
    EXPECT_EQ(list.Selection(), 3);
    // A second click on the selected item changes nothing and raises nothing.
    Click(ItemPoint(3));
    EXPECT_EQ(selected, std::vector<int>{3});
}

TEST_F(ListBoxTest, SelectingFromCodeRaisesNothing) {
    list.SetSelection(4);
    Settle();
    EXPECT_EQ(list.Selection(), 4);
    list.SetSelection(0);
    EXPECT_EQ(list.Selection(), 0);
    list.SetSelection(99);
    EXPECT_EQ(list.Selection(), 0) << "an unknown item selects nothing";
    EXPECT_TRUE(selected.empty());
}

TEST_F(ListBoxTest, KeyboardMovesTheSelectionAndRaisesEachStep) {
    Click(ItemPoint(2));
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_UP);
    PressKey(VK_END);
    PressKey(VK_END);  // already at the end: no change, no event
    EXPECT_EQ(selected, (std::vector<int>{2, 3, 4, 3, 5}));
}

TEST_F(ListBoxTest, DoubleClickRaisesDoubleClickOnTheItem) {
    DoubleClick(ItemPoint(5));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(list.Selection(), 5);
    // Below the last item there is nothing to open.
    DoubleClick(TestWindow::ScreenOf(list.hwnd(), 60, 280));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ListBoxTest, RemoveAllDropsItemsSelectionAndIcons) {
    lv::toolkit::ImageList images;
    int picture = images.PictureAt(images.Add(TestImage("red40x30.png")));
    list.SetItemIcon(2, picture);
    list.SetSelection(2);
    EXPECT_EQ(list.ItemIcon(2), picture);
    list.RemoveAll();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.Selection(), 0);
    list.AddItem("new.mp4");
    EXPECT_EQ(list.ItemIcon(1), 0);
    list.SetItemIcon(7, picture);  // no such item: ignored
    EXPECT_EQ(list.ItemIcon(7), 0);
}

TEST_F(ListBoxTest, AnIconShowsWhenItsItemIsRedrawnAndGoesWhenRemoved) {
    lv::toolkit::ImageList images;
    int red = images.PictureAt(images.Add(TestImage("red40x30.png")));
    // The icon box: 16 x 16, 12 pixels in, centred in the row.
    POINT icon = TestWindow::ScreenOf(list.hwnd(), 12 + 8, kTopPadding + kItemHeight + kItemHeight / 2);
    EXPECT_TRUE(ColourNear(ScreenPixel(icon.x, icon.y), RGB(255, 255, 255), 6));
    list.SetItemIcon(2, red);
    list.RedrawItem(2);
    Settle(100);
    EXPECT_TRUE(ColourNear(ScreenPixel(icon.x, icon.y), RGB(255, 0, 0), 12));
    list.SetItemIcon(2, 0);
    list.RedrawItem(2);
    Settle(100);
    EXPECT_TRUE(ColourNear(ScreenPixel(icon.x, icon.y), RGB(255, 255, 255), 6));
}

// On the highlight an icon is drawn in the highlight's text colour, so a tick stands out.
TEST_F(ListBoxTest, AnIconOnTheHighlightTakesTheHighlightsTextColour) {
    lv::toolkit::ImageList images;
    int red = images.PictureAt(images.Add(TestImage("red40x30.png")));
    POINT icon = TestWindow::ScreenOf(list.hwnd(), 12 + 8, kTopPadding + kItemHeight + kItemHeight / 2);
    list.SetItemIcon(2, red);
    list.SetSelection(2);
    Settle(100);
    EXPECT_TRUE(ColourNear(ScreenPixel(icon.x, icon.y), RGB(255, 255, 255), 12)) << std::hex << ScreenPixel(icon.x, icon.y);
    list.SetSelection(1);
    Settle(100);
    EXPECT_TRUE(ColourNear(ScreenPixel(icon.x, icon.y), RGB(255, 0, 0), 12)) << "off the highlight the icon keeps its colours";
}

TEST_F(ListBoxTest, ScrollsToShowASelectionMadeFromCode) {
    for (int i = 0; i < 40; ++i) list.AddItem("clip" + std::to_string(i) + ".mp4");
    list.SetSelection(40);
    Settle();
    // Item 40 is now in view: a click at its place selects it again after moving away.
    list.SetSelection(0);
    RECT client{};
    GetClientRect(list.hwnd(), &client);
    POINT bottom = TestWindow::ScreenOf(list.hwnd(), 60, client.bottom - kItemHeight / 2 - kTopPadding);
    Click(bottom);
    EXPECT_EQ(list.Selection(), 40);
}

}  // namespace
