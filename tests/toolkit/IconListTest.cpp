/*
 * Runs the icon list in a real window with the same three columns as the catalog, and checks its
 * data, mouse and keyboard input, painting and scrolling. Clicks are sent to screen points worked
 * out from the list's own item rectangles, and the callbacks collect the reported items in two
 * vectors. Items and columns both count from 1, and a selection of 0 means none. The list reports
 * clicks but leaves selecting to its owner, so tests call Select themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTest.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"

namespace {
using namespace lvtest;
using lv::toolkit::Font;
using lv::toolkit::IconList;

// The catalog's layout: picture, title, hidden folder name.
class IconListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The label comes first because its font is handed to the title column below.
        ASSERT_TRUE(titleFont.Create(window.hwnd(), "标签EX1", 600, 10, 72, 72));
        titleFont.SetFont(Font::SimSun(12));
        ASSERT_TRUE(list.Create(window.hwnd(), "图标列表框EX1", 10, 10, 560, 480));
        list.AddElement(5, 5, 5, 150, 150, false);
        list.AddElement(0, 5, 130, 150, 40, false, 3, titleFont.font(), RGB(128, 128, 128));
        // The third column has no size, so it holds the folder name without showing it.
        list.AddElement(0, 0, 0, 0, 0, false, 3, Font::SimSun());
        list.onItemClicked = [this](int item) { clicked.push_back(item); };
        list.onItemRightClicked = [this](int item) { rightClicked.push_back(item); };
    }
    // Expects an empty list, since each new item must get the number n. The picture is added once
    // and shared by all items. The setters are passed false and a single Refresh follows at the
    // end.
    void Fill(int count) {
        int picture = images.PictureAt(images.Add(TestImage("red40x30.png")));
        for (int n = 1; n <= count; ++n) {
            EXPECT_EQ(list.AddItem(), n);
            list.SetItemPicture(n, 1, picture, false);
            list.SetItemText(n, 2, "标题" + std::to_string(n), false);
            list.SetItemText(n, 3, "folder" + std::to_string(n), false);
        }
        list.Refresh();
        Settle(100);
    }
    // Uses the item's present rectangle, so after scrolling it must be called again, and the item
    // must be in view for a click to reach it.
    POINT Centre(int item) const {
        RECT r = list.ItemRect(item);
        return TestWindow::ScreenOf(list.hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Declared first and so destroyed last, after the controls created in it.
    TestWindow window;
    lv::toolkit::Label titleFont;
    IconList list;
    lv::toolkit::ImageList images;
    std::vector<int> clicked, rightClicked;
};

TEST_F(IconListTest, ColumnsHoldTextsAndPicturesPerItem) {
    Fill(3);
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_EQ(list.ElementCount(), 3);
    EXPECT_EQ(list.ItemText(2, 2), "标题2");
    EXPECT_EQ(list.ItemText(2, 3), "folder2");
    // Column 1 was given only a picture, so its text is empty.
    EXPECT_EQ(list.ItemText(2, 1), "");
    EXPECT_EQ(list.ItemPicture(3, 1), images.PictureAt(0));
    // Items and columns out of range read empty and are not created by writing.
    EXPECT_EQ(list.ItemText(0, 2), "");
    EXPECT_EQ(list.ItemText(4, 2), "");
    list.SetItemText(9, 2, "x");
    EXPECT_EQ(list.ItemCount(), 3);
    // A column past the elements still keeps its data.
    list.SetItemText(1, 5, "extra");
    EXPECT_EQ(list.ItemText(1, 5), "extra");
}

TEST_F(IconListTest, ClicksReportTheItemWithoutSelectingIt) {
    Fill(6);
    Click(Centre(5));
    // The second argument makes this a right click, which must land in the other vector only.
    Click(Centre(2), true);
    EXPECT_EQ(clicked, std::vector<int>{5});
    EXPECT_EQ(rightClicked, std::vector<int>{2});
    EXPECT_EQ(list.Selection(), 0) << "the click handler selects, not the list";
    list.Select(5);
    EXPECT_EQ(list.Selection(), 5);
    // A click between cells is no item.
    RECT first = list.ItemRect(1);
    // Three pixels past the cell's right edge lies in the gap before the next one.
    Click(TestWindow::ScreenOf(list.hwnd(), first.right + 3, first.top + 20));
    EXPECT_EQ(clicked, std::vector<int>{5});
}

// The arrows walk the grid from the selected item; Enter and Space press the item with
// the keyboard's ring as a click would.
TEST_F(IconListTest, ArrowKeysWalkTheGridAndEnterOrSpaceClickTheItem) {
    Fill(7);
    Click(Centre(2));
    ASSERT_EQ(clicked, std::vector<int>{2});
    // The ring starts from the selection: the first Right shows it on item 2, the second moves it
    // to 3, and Enter clicks that.
    list.Select(2);  // as the panel's click handler does
    PressKey(VK_RIGHT);  // the ring comes up on the selected item
    PressKey(VK_RIGHT);
    PressKey(VK_RETURN);
    PressKey(VK_DOWN);
    PressKey(VK_SPACE);
    PressKey(VK_END);
    PressKey(VK_RIGHT);  // already at the end
    PressKey(VK_RETURN);
    PressKey(VK_HOME);
    PressKey(VK_LEFT);  // already at the start
    PressKey(VK_SPACE);
    // One mouse click and four key presses. The ring's moves alone report nothing.
    ASSERT_EQ(clicked.size(), 5u);
    EXPECT_EQ(clicked[1], 3);
    // The item below is checked by its position, because its number depends on how many columns
    // fit.
    RECT three = list.ItemRect(3), below = list.ItemRect(clicked[2]);
    EXPECT_EQ(below.left, three.left) << "down went to item " << clicked[2];
    EXPECT_GT(below.top, three.top) << "down went to item " << clicked[2];
    EXPECT_EQ(clicked[3], 7);
    EXPECT_EQ(clicked[4], 1);
    EXPECT_EQ(list.Selection(), 2) << "keys select nothing: the click handler does";
}

TEST_F(IconListTest, PaintsOnlyTheRowsInViewAndScrollsToASelection) {
    Fill(1000);
    // RDW_UPDATENOW paints before the call returns, so the count read below belongs to a full
    // repaint.
    RedrawWindow(list.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    int columns = 0;
    while (list.ItemRect(columns + 1).top == list.ItemRect(1).top) ++columns;
    ASSERT_GE(columns, 3);
    EXPECT_GT(list.LastPaintedItemCount(), 0);
    // A cell's elements reach down to 130 + 40 = 170, so a view 480 high cannot touch more than
    // four rows, partly visible ones included.
    EXPECT_LE(list.LastPaintedItemCount(), columns * 4) << "painted items that are out of view";

    list.Select(1000);
    Settle();
    RECT client{};
    GetClientRect(list.hwnd(), &client);
    RECT last = list.ItemRect(1000);
    // Selecting the last item must bring all of it into view, not just an edge.
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, client.bottom);
    Click(Centre(1000));
    EXPECT_EQ(clicked, std::vector<int>{1000});
}

TEST_F(IconListTest, TheWheelScrollsTheGrid) {
    Fill(40);
    // The wheel message goes with the pointer, so it has to be over the list first.
    MoveMouseTo(Centre(1));
    INPUT wheel{};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // A negative delta turns the wheel towards the user, which scrolls down. The field is
    // unsigned, hence the cast.
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA * 2);
    SendInput(1, &wheel, sizeof wheel);
    Settle();
    EXPECT_GT(list.ScrollOffset(), 0);
    int offset = list.ScrollOffset();
    // Ten notches up against two down would overshoot, so the offset has to stop at 0.
    wheel.mi.mouseData = static_cast<DWORD>(WHEEL_DELTA * 10);
    SendInput(1, &wheel, sizeof wheel);
    Settle();
    EXPECT_EQ(list.ScrollOffset(), 0);
    EXPECT_GT(offset, 0);
}

TEST_F(IconListTest, RemoveAllEmptiesTheListButKeepsTheLayout) {
    Fill(4);
    list.Select(2);
    list.RemoveAll();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.Selection(), 0);
    EXPECT_EQ(list.ElementCount(), 3);
    // Numbering starts again at 1 after the list was emptied.
    EXPECT_EQ(list.AddItem(), 1);
}

}  // namespace
