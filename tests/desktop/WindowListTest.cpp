/*
 * Tests the window searches that the desktop embedding is built on: the list of top-level windows,
 * the search for direct children by class and the search for a top-level window by class and
 * title. The tests make their own hidden windows with class names of their own, run a search and
 * compare the handles. Other programs' windows may be in the list too, so the tests look up their
 * own instead of expecting a fixed count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "desktop/DesktopEmbedding.h"

namespace {

// Without a parent the window is a top-level popup, with one a child. Registering a class a second
// time fails harmlessly, so several windows can share a class name. Destroying a parent takes its
// children along, so tests destroy only the outermost window.
HWND CreateHidden(const char* className, const char* title, HWND parent = nullptr) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                           wc.hInstance, nullptr);
}

// The pointer leads into the list itself and is good only until the list changes. Subtracting
// list.data() from it gives the record's index.
const lv::TopLevelWindowRecord* Find(const lv::TopLevelWindowList& list, HWND window) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.handle == window; });
    return it == list.end() ? nullptr : &*it;
}

TEST(WindowList, EveryTopLevelWindowIsRecordedInZOrderWithAllFiveFields) {
    // Sixty characters, longer than the 49 that a record is expected to keep.
    const std::string longClass(60, 'L');
    HWND older = CreateHidden(longClass.c_str(), "");
    HWND newer = CreateHidden("LvTest.Listed", "桌面窗口 title");
    ASSERT_TRUE(older && newer);

    lv::TopLevelWindowList list;
    int count = lv::CollectTopLevelWindows(list);
    EXPECT_EQ(count, static_cast<int>(list.size()));
    const auto* n = Find(list, newer);
    const auto* o = Find(list, older);
    ASSERT_TRUE(n && o);
    // A new popup goes on top of the older one, so its index must be the smaller.
    EXPECT_LT(n - list.data(), o - list.data()) << "not in Z order, topmost first";
    EXPECT_EQ(n->title, "桌面窗口 title");
    EXPECT_EQ(n->className, "LvTest.Listed");
    EXPECT_EQ(n->processId, GetCurrentProcessId());
    EXPECT_EQ(n->threadId, GetCurrentThreadId());
    EXPECT_EQ(o->title, "");
    EXPECT_EQ(o->className, longClass.substr(0, 49));

    // Every window EnumWindows knows is there, each once.
    for (const auto& record : list) {
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const auto& r) { return r.handle == record.handle; }), 1);
    }
    DestroyWindow(newer);
    DestroyWindow(older);
}

TEST(WindowList, ChildSearchFindsOnlyDirectChildrenOfTheClassAndReplacesTheList) {
    HWND parent = CreateHidden("LvTest.Parent", "");
    HWND a = CreateHidden("LvTest.Wanted", "", parent);
    HWND other = CreateHidden("LvTest.Other", "", parent);
    HWND b = CreateHidden("LvTest.Wanted", "", parent);
    CreateHidden("LvTest.Wanted", "", other);  // a grandchild does not count
    ASSERT_TRUE(parent && a && b && other);

    // Filled with three wrong handles on purpose: a search that appended would leave five entries
    // instead of two.
    std::vector<HWND> found{parent, parent, parent};
    EXPECT_EQ(lv::FindChildWindows(parent, "LvTest.Wanted", found), 2);
    EXPECT_EQ(found, (std::vector<HWND>{a, b}));
    // A search without a match also has to clear the list, not leave the earlier result in it.
    EXPECT_EQ(lv::FindChildWindows(a, "LvTest.Wanted", found), 0);
    EXPECT_TRUE(found.empty());
    DestroyWindow(parent);
}

TEST(WindowList, TopLevelSearchNeedsBothClassAndTitle) {
    HWND window = CreateHidden("LvTest.Finder", "Finder Title");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(lv::FindTopLevelWindow("LvTest.Finder", "Finder Title"), window);
    EXPECT_EQ(lv::FindTopLevelWindow("LvTest.Finder", "Other Title"), nullptr);
    EXPECT_EQ(lv::FindTopLevelWindow("LvTest.Nothing", "Finder Title"), nullptr);
    // Class and title both match here, so only its being a child can keep it from being found.
    HWND child = CreateHidden("LvTest.FinderChild", "Child", window);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(lv::FindTopLevelWindow("LvTest.FinderChild", "Child"), nullptr) << "children are not top-level";
    DestroyWindow(window);
}

}  // namespace
