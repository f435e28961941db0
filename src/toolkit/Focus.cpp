#include "toolkit/Focus.h"

#include <algorithm>
#include <vector>

#include "toolkit/Drawing.h"

namespace lv::toolkit {
namespace {
constexpr const char* kOrderProperty = "LvOrder";

struct TabStop {
    UINT_PTR order;
    HWND window;
};

// Controls inside a toolkit control (the edit of an edit box) take its place in the order.
UINT_PTR CreationOrderOf(HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        if (HANDLE order = GetPropA(w, kOrderProperty)) return reinterpret_cast<UINT_PTR>(order);
    }
    return 0;
}

struct TabStopSearch {
    HWND root;
    RECT rootArea;
    std::vector<TabStop> found;
};

BOOL CALLBACK CollectTabStop(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<TabStopSearch*>(p);
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP)) return TRUE;
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    // A control moved out of the window (the list a layout puts aside) is not there.
    RECT area{}, shown{};
    GetWindowRect(window, &area);
    if (!IntersectRect(&shown, &area, &search->rootArea)) return TRUE;
    search->found.push_back(TabStop{CreationOrderOf(window), window});
    return TRUE;
}
}  // namespace

namespace detail {
void StampCreationOrder(HWND window) {
    static UINT_PTR next = 1;
    SetPropA(window, kOrderProperty, reinterpret_cast<HANDLE>(next++));
}
void ClearCreationOrder(HWND window) { RemovePropA(window, kOrderProperty); }
}  // namespace detail

bool HandleFocusKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (!root) return false;
    TabStopSearch search{root, {}, {}};
    GetClientRect(root, &search.rootArea);
    MapWindowPoints(root, nullptr, reinterpret_cast<POINT*>(&search.rootArea), 2);
    EnumChildWindows(root, CollectTabStop, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) return false;
    std::stable_sort(search.found.begin(), search.found.end(),
                     [](const TabStop& a, const TabStop& b) { return a.order < b.order; });
    const int count = static_cast<int>(search.found.size());
    HWND focused = GetFocus();
    int at = -1;
    for (int i = 0; i < count; ++i) {
        HWND w = search.found[static_cast<size_t>(i)].window;
        if (w == focused || (focused && IsChild(w, focused))) at = i;
    }
    bool backwards = GetKeyState(VK_SHIFT) < 0;
    int next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    SetFocus(search.found[static_cast<size_t>(next)].window);
    return true;
}

void DrawFocusRing(HDC dc, const RECT& rect, float radius, UINT dpi) {
    RECT ring = rect;
    int inset = MulDiv(1, static_cast<int>(dpi), 96);
    InflateRect(&ring, -inset, -inset);
    Canvas canvas(dc);
    canvas.StrokeRoundRect(ring, radius, ToArgb(theme::kAccent), static_cast<float>(MulDiv(2, static_cast<int>(dpi), 96)));
}

}  // namespace lv::toolkit
