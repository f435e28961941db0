#include "toolkit/ListBox.h"

#include <windowsx.h>

#include <algorithm>

#include "base/Text.h"
#include "toolkit/Drawing.h"
#include "toolkit/Focus.h"
#include "toolkit/Picture.h"

namespace lv::toolkit {
namespace {
constexpr int kItemHeight = 30;
constexpr int kIconSize = 16;
constexpr int kBarWidth = 6;
constexpr int kWheelStep = 3;
}  // namespace

bool ListBox::Create(HWND parent, std::string_view name, int x, int y, int width, int height) {
    return CreateControl(kClassName, parent, name, x, y, width, height, WS_TABSTOP);
}

void ListBox::RemoveAll() {
    items_.clear();
    selection_ = 0;
    hot_ = 0;
    scroll_.ScrollTo(0);
    UpdateScrollRange();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

int ListBox::AddItem(std::string_view text) {
    items_.push_back(Item{std::string(text), GbkToWide(text), 0});
    UpdateScrollRange();
    int item = ItemCount();
    RedrawItem(item);
    return item;
}

std::string ListBox::ItemText(int item) const {
    if (item < 1 || item > ItemCount()) return {};
    return items_[static_cast<size_t>(item - 1)].text;
}

void ListBox::SetSelection(int item) {
    int next = (item >= 1 && item <= ItemCount()) ? item : 0;
    int old = std::exchange(selection_, next);
    RedrawItem(old);
    RedrawItem(next);
    if (next) ScrollIntoView(next);
}

void ListBox::SetItemIcon(int item, int picture) {
    if (item < 1 || item > ItemCount()) return;
    items_[static_cast<size_t>(item - 1)].icon = picture;
}

int ListBox::ItemIcon(int item) const {
    if (item < 1 || item > ItemCount()) return 0;
    return items_[static_cast<size_t>(item - 1)].icon;
}

void ListBox::RedrawItem(int item) {
    if (!hwnd_ || item < 1 || item > ItemCount()) return;
    RECT r = ItemRect(item);
    InvalidateRect(hwnd_, &r, FALSE);
}

void ListBox::SetFont(const Font& font) {
    font_ = font;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

int ListBox::ItemHeight() const { return Px(kItemHeight); }

RECT ListBox::ItemRect(int item) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int top = Px(4) + (item - 1) * ItemHeight() - scroll_.offset();
    return RECT{client.left, top, client.right, top + ItemHeight()};
}

int ListBox::ItemAt(int y) const {
    int position = y + scroll_.offset() - Px(4);
    if (position < 0) return 0;
    int item = position / ItemHeight() + 1;
    return item <= ItemCount() ? item : 0;
}

void ListBox::UpdateScrollRange() {
    if (!hwnd_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    scroll_.SetSizes(ItemCount() * ItemHeight() + Px(8), client.bottom);
}

void ListBox::ScrollIntoView(int item) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int top = Px(4) + (item - 1) * ItemHeight();
    bool moved = false;
    if (top < scroll_.offset()) moved = scroll_.ScrollTo(top - Px(4));
    else if (top + ItemHeight() > scroll_.offset() + client.bottom)
        moved = scroll_.ScrollTo(top + ItemHeight() + Px(4) - client.bottom);
    if (moved) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ListBox::SelectByUser(int item) {
    if (item < 1 || item > ItemCount() || item == selection_) return;
    SetSelection(item);
    // The handler may change the list; nothing of this object is used afterwards.
    if (onItemSelected) onItemSelected(item);
}

LRESULT ListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: UpdateScrollRange(); InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN: OnMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDBLCLK: {
        int item = ItemAt(GET_Y_LPARAM(lParam));
        if (item) {
            SelectByUser(item);
            if (onDoubleClick) onDoubleClick();
        }
        return 0;
    }
    case WM_LBUTTONUP:
        scroll_.MouseUp();
        ReleaseCapture();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        RedrawItem(std::exchange(hot_, 0));
        return 0;
    case WM_MOUSEWHEEL: {
        int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (scroll_.ScrollBy(-steps * kWheelStep * ItemHeight())) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case LB_GETCOUNT: return ItemCount();
    case LB_GETCURSEL: return selection_ ? selection_ - 1 : LB_ERR;
    case LB_GETITEMRECT:
        if (static_cast<int>(wParam) >= ItemCount() || !lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(static_cast<int>(wParam) + 1);
        return 1;
    case LB_GETITEMDATA: return static_cast<int>(wParam) < ItemCount() ? ItemIcon(static_cast<int>(wParam) + 1) : LB_ERR;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void ListBox::OnMouseDown(int x, int y) {
    SetFocus(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (scroll_.MouseDown(client, Px(kBarWidth), POINT{x, y})) {
        SetCapture(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    SelectByUser(ItemAt(y));
}

void ListBox::OnMouseMove(int x, int y, WPARAM keys) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (scroll_.dragging()) {
        if (scroll_.MouseDrag(client, Px(kBarWidth), POINT{x, y})) InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    detail::TrackMouseLeave(hwnd_, tracking_);
    int hot = ItemAt(y);
    if (hot != hot_) {
        RedrawItem(std::exchange(hot_, hot));
        RedrawItem(hot_);
    }
}

void ListBox::OnKeyDown(WPARAM key) {
    if (ItemCount() == 0) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    int page = std::max(1, static_cast<int>(client.bottom / ItemHeight()) - 1);
    int target = selection_;
    switch (key) {
    case VK_UP: target = selection_ > 1 ? selection_ - 1 : 1; break;
    case VK_DOWN: target = selection_ < ItemCount() ? selection_ + 1 : ItemCount(); break;
    case VK_HOME: target = 1; break;
    case VK_END: target = ItemCount(); break;
    case VK_PRIOR: target = std::max(1, selection_ - page); break;
    case VK_NEXT: target = std::min(ItemCount(), selection_ + page); break;
    case VK_RETURN:
        if (selection_ && onDoubleClick) onDoubleClick();
        return;
    default: return;
    }
    SelectByUser(target);
}

void ListBox::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    const RECT& client = paint.client();
    Canvas canvas(dc);
    FillSolid(dc, client, theme::kCard);
    HFONT font = FontHandle(font_, dpi());
    int first = std::max(1, ItemAt(0) ? ItemAt(0) : 1);
    for (int item = first; item <= ItemCount(); ++item) {
        RECT row = ItemRect(item);
        if (row.top >= client.bottom) break;
        if (row.bottom <= 0) continue;
        const Item& it = items_[static_cast<size_t>(item - 1)];
        bool selected = item == selection_;
        RECT pill{row.left + Px(4), row.top + Px(1), row.right - Px(4) - Px(kBarWidth), row.bottom - Px(1)};
        if (selected) canvas.FillRoundRect(pill, Px(6), ToArgb(theme::kAccent));
        else if (item == hot_) canvas.FillRoundRect(pill, Px(6), ToArgb(theme::kHover));
        RECT icon{pill.left + Px(8), row.top + (ItemHeight() - Px(kIconSize)) / 2, 0, 0};
        icon.right = icon.left + Px(kIconSize);
        icon.bottom = icon.top + Px(kIconSize);
        // On the highlight the icon takes the highlight's text colour, so a tick stands out.
        if (it.icon && selected) DrawPictureInColour(dc, it.icon, icon, PictureFit::Contain, theme::kAccentText);
        else if (it.icon) DrawPicture(dc, it.icon, icon, PictureFit::Contain);
        RECT text{icon.right + Px(8), row.top, pill.right - Px(8), row.bottom};
        DrawWideText(dc, it.wide, text, font, selected ? theme::kAccentText : theme::kText,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    RECT frame = client;
    canvas.StrokeRoundRect(frame, 0, ToArgb(theme::kBorder), 1);
    if (GetFocus() == hwnd_) DrawFocusRing(dc, client, 0, dpi());
    scroll_.Draw(dc, client, Px(kBarWidth), false);
}

}  // namespace lv::toolkit
