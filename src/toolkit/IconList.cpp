#include "toolkit/IconList.h"

#include <windowsx.h>

#include <algorithm>

#include "base/Text.h"
#include "toolkit/Drawing.h"
#include "toolkit/Focus.h"
#include "toolkit/Picture.h"

namespace lv::toolkit {
namespace {
constexpr int kGap = 8;         // between rows and above the grid
constexpr int kMinColumnGap = 4;  // cells carry their own margins; columns may sit this close
constexpr int kCellMargin = 5;  // right and bottom of the last element
constexpr int kBarWidth = 6;
constexpr int kRadius = 8;

UINT AlignmentFormat(int alignment, bool wrap) {
    int across = std::clamp(alignment / 3, 0, 2);
    int down = std::clamp(alignment % 3, 0, 2);
    UINT format = across == 1 ? DT_CENTER : across == 2 ? DT_RIGHT : DT_LEFT;
    if (wrap) return format | DT_WORDBREAK;
    format |= DT_SINGLELINE | DT_END_ELLIPSIS;
    return format | (down == 1 ? DT_VCENTER : down == 2 ? DT_BOTTOM : DT_TOP);
}
}  // namespace

bool IconList::Create(HWND parent, std::string_view name, int x, int y, int width, int height) {
    return CreateControl(kClassName, parent, name, x, y, width, height, WS_TABSTOP);
}

void IconList::AddElement(int kind, int left, int top, int width, int height, bool wrap, int alignment,
                          const std::optional<Font>& font, std::optional<COLORREF> textColour) {
    Element element;
    element.kind = kind == 5 ? ElementKind::Picture : ElementKind::Text;
    element.box = RECT{left, top, left + std::max(0, width), top + std::max(0, height)};
    element.wrap = wrap;
    element.alignment = alignment;
    if (font) element.font = *font;
    element.colour = textColour;
    elements_.push_back(element);
    for (Item& item : items_) item.cells.resize(elements_.size());
    UpdateScrollRange();
}

int IconList::AddItem() {
    items_.push_back(Item{std::vector<Cell>(std::max<size_t>(1, elements_.size()))});
    UpdateScrollRange();
    return ItemCount();
}

void IconList::RemoveAll() {
    items_.clear();
    selection_ = hot_ = pressed_ = keyboardItem_ = 0;
    scroll_.ScrollTo(0);
    UpdateScrollRange();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

IconList::Cell* IconList::FindCell(int item, int column) {
    if (item < 1 || item > ItemCount() || column < 1) return nullptr;
    Item& it = items_[static_cast<size_t>(item - 1)];
    // Columns beyond the elements are kept too: they hold data that is never drawn.
    if (static_cast<size_t>(column) > it.cells.size()) it.cells.resize(static_cast<size_t>(column));
    return &it.cells[static_cast<size_t>(column - 1)];
}

const IconList::Cell* IconList::FindCell(int item, int column) const {
    if (item < 1 || item > ItemCount() || column < 1) return nullptr;
    const Item& it = items_[static_cast<size_t>(item - 1)];
    if (static_cast<size_t>(column) > it.cells.size()) return nullptr;
    return &it.cells[static_cast<size_t>(column - 1)];
}

void IconList::SetItemText(int item, int column, std::string_view text, bool redraw) {
    Cell* cell = FindCell(item, column);
    if (!cell) return;
    cell->text.assign(text);
    cell->wide = GbkToWide(text);
    if (redraw) InvalidateItem(item);
}

std::string IconList::ItemText(int item, int column) const {
    const Cell* cell = FindCell(item, column);
    return cell ? cell->text : std::string();
}

void IconList::SetItemPicture(int item, int column, int picture, bool redraw) {
    Cell* cell = FindCell(item, column);
    if (!cell) return;
    cell->picture = picture;
    if (redraw) InvalidateItem(item);
}

int IconList::ItemPicture(int item, int column) const {
    const Cell* cell = FindCell(item, column);
    return cell ? cell->picture : 0;
}

void IconList::Refresh() {
    UpdateScrollRange();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void IconList::Select(int item) {
    int next = (item >= 1 && item <= ItemCount()) ? item : 0;
    int old = std::exchange(selection_, next);
    InvalidateItem(old);
    InvalidateItem(next);
    if (next) ScrollToItem(next);
}

SIZE IconList::CellSize() const {
    int width = 0, height = 0;
    for (const Element& e : elements_) {
        width = std::max<int>(width, e.box.right);
        height = std::max<int>(height, e.box.bottom);
    }
    return SIZE{Px(std::max(32, width + kCellMargin)), Px(std::max(24, height + kCellMargin))};
}

int IconList::Columns() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int usable = client.right - Px(kMinColumnGap) - Px(kBarWidth);
    return std::max(1, static_cast<int>(usable / (CellSize().cx + Px(kMinColumnGap))));
}

RECT IconList::ItemRect(int item) const {
    if (!hwnd_ || item < 1 || item > ItemCount()) return RECT{};
    SIZE cell = CellSize();
    int columns = Columns();
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Spread the spare width evenly so the grid sits centred.
    int spare = client.right - Px(kBarWidth) - columns * cell.cx;
    int gap = std::max(Px(kMinColumnGap), spare / (columns + 1));
    int index = item - 1;
    int left = gap + (index % columns) * (cell.cx + gap);
    int top = Px(kGap) + (index / columns) * (cell.cy + Px(kGap)) - scroll_.offset();
    return RECT{left, top, left + cell.cx, top + cell.cy};
}

int IconList::ItemAt(int x, int y) const {
    SIZE cell = CellSize();
    int row = (y + scroll_.offset() - Px(kGap)) / (cell.cy + Px(kGap));
    if (y + scroll_.offset() < Px(kGap)) return 0;
    int columns = Columns();
    for (int column = 0; column < columns; ++column) {
        int item = row * columns + column + 1;
        if (item > ItemCount()) break;
        RECT r = ItemRect(item);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return item;
    }
    return 0;
}

void IconList::UpdateScrollRange() {
    if (!hwnd_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    int rows = (ItemCount() + Columns() - 1) / Columns();
    scroll_.SetSizes(Px(kGap) + rows * (CellSize().cy + Px(kGap)), client.bottom);
}

void IconList::ScrollToItem(int item) {
    if (!hwnd_ || item < 1 || item > ItemCount()) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    RECT r = ItemRect(item);
    bool moved = false;
    if (r.top < Px(kGap)) moved = scroll_.ScrollBy(r.top - Px(kGap));
    else if (r.bottom > client.bottom - Px(kGap)) moved = scroll_.ScrollBy(r.bottom - client.bottom + Px(kGap));
    if (moved) InvalidateRect(hwnd_, nullptr, FALSE);
}

void IconList::InvalidateItem(int item) {
    if (!hwnd_ || item < 1 || item > ItemCount()) return;
    RECT r = ItemRect(item);
    InflateRect(&r, Px(3), Px(3));
    InvalidateRect(hwnd_, &r, FALSE);
}

LRESULT IconList::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Refresh(); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), false); return 0;
    case WM_RBUTTONDOWN: OnMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true); return 0;
    case WM_LBUTTONUP: {
        scroll_.MouseUp();
        ReleaseCapture();
        int item = ItemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int pressed = std::exchange(pressed_, 0);
        InvalidateItem(pressed);
        if (item && item == pressed && onItemClicked) onItemClicked(item);
        return 0;
    }
    case WM_RBUTTONUP: {
        int item = ItemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (item && onItemRightClicked) onItemRightClicked(item);
        return 0;
    }
    case WM_MOUSEMOVE: OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        InvalidateItem(std::exchange(hot_, 0));
        return 0;
    case WM_MOUSEWHEEL: {
        int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (scroll_.ScrollBy(-steps * (CellSize().cy + Px(kGap)) / 2)) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateItem(keyboardItem_); return 0;
    case LB_GETCOUNT: return ItemCount();
    case LB_GETCURSEL: return selection_ ? selection_ - 1 : LB_ERR;
    case LB_GETITEMRECT:
        if (static_cast<int>(wParam) >= ItemCount() || !lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(static_cast<int>(wParam) + 1);
        return 1;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void IconList::OnKeyDown(WPARAM key) {
    if (key == VK_NEXT || key == VK_PRIOR) {
        RECT client{};
        GetClientRect(hwnd_, &client);
        if (scroll_.ScrollBy(key == VK_NEXT ? client.bottom : -client.bottom)) InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    if (ItemCount() == 0) return;
    int from = keyboardItem_ ? keyboardItem_ : std::max(selection_, 1);
    if ((key == VK_RETURN || key == VK_SPACE) && keyboardItem_) {
        if (onItemClicked) onItemClicked(keyboardItem_);
        return;
    }
    int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -Columns() : key == VK_DOWN ? Columns() : 0;
    if (key == VK_HOME) step = 1 - from;
    if (key == VK_END) step = ItemCount() - from;
    int target = keyboardItem_ ? std::clamp(from + step, 1, ItemCount()) : from;
    if (!step && keyboardItem_) return;
    InvalidateItem(std::exchange(keyboardItem_, target));
    InvalidateItem(keyboardItem_);
    ScrollToItem(keyboardItem_);
}

void IconList::OnMouseDown(int x, int y, bool right) {
    SetFocus(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!right && scroll_.MouseDown(client, Px(kBarWidth), POINT{x, y})) {
        SetCapture(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    if (right) return;
    pressed_ = ItemAt(x, y);
    if (pressed_) SetCapture(hwnd_);
    InvalidateItem(pressed_);
}

void IconList::OnMouseMove(int x, int y) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (scroll_.dragging()) {
        if (scroll_.MouseDrag(client, Px(kBarWidth), POINT{x, y})) InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    detail::TrackMouseLeave(hwnd_, tracking_);
    int hot = ItemAt(x, y);
    if (hot != hot_) {
        InvalidateItem(std::exchange(hot_, hot));
        InvalidateItem(hot_);
    }
}

std::pair<int, int> IconList::ItemsInView() const {
    if (!hwnd_ || ItemCount() == 0) return {0, 0};
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int columns = Columns();
    const int rowHeight = CellSize().cy + Px(kGap);
    const int firstRow = std::max(0, (scroll_.offset() - Px(kGap)) / rowHeight);
    const int lastRow = (scroll_.offset() + client.bottom) / rowHeight;
    const int first = firstRow * columns + 1;
    if (first > ItemCount()) return {0, 0};
    return {first, std::min(ItemCount(), (lastRow + 1) * columns)};
}

void IconList::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    const RECT& client = paint.client();
    FillSolid(dc, client, theme::kCard);
    lastPainted_ = 0;
    const auto [first, last] = ItemsInView();
    for (int item = first; item >= 1 && item <= last; ++item) {
        RECT r = ItemRect(item);
        RECT visible{};
        if (!IntersectRect(&visible, &r, &paint.dirty())) continue;
        PaintItem(dc, item, r);
        ++lastPainted_;
    }
    if (inView_ != std::pair{first, last}) {
        inView_ = {first, last};
        if (onItemsInViewChanged) onItemsInViewChanged(first, last);
    }
    Canvas canvas(dc);
    canvas.StrokeRoundRect(client, 0, ToArgb(theme::kBorder), 1);
    scroll_.Draw(dc, client, Px(kBarWidth), false);
}

bool IconList::OverPicture(const Element& text) const {
    for (const Element& e : elements_) {
        RECT overlap{};
        if (e.kind == ElementKind::Picture && IntersectRect(&overlap, &e.box, &text.box)) return true;
    }
    return false;
}

void IconList::PaintItem(HDC dc, int item, const RECT& cell) {
    const Item& it = items_[static_cast<size_t>(item - 1)];
    bool selected = item == selection_;
    {
        Canvas canvas(dc);
        RECT back = cell;
        InflateRect(&back, Px(2), Px(2));
        if (selected) canvas.FillRoundRect(back, Px(kRadius + 2), ToArgb(theme::kAccent, 40));
        else if (item == hot_ || item == pressed_) canvas.FillRoundRect(back, Px(kRadius + 2), ToArgb(theme::kHover));
        if (selected) canvas.StrokeRoundRect(back, Px(kRadius + 2), ToArgb(theme::kAccent), Px(2));
    }
    if (item == keyboardItem_ && GetFocus() == hwnd_) {
        RECT ring = cell;
        InflateRect(&ring, Px(3), Px(3));
        DrawFocusRing(dc, ring, Px(kRadius + 3), dpi());
    }
    for (size_t c = 0; c < elements_.size() && c < it.cells.size(); ++c) {
        const Element& e = elements_[c];
        const Cell& value = it.cells[c];
        RECT box{cell.left + Px(e.box.left), cell.top + Px(e.box.top), cell.left + Px(e.box.right),
                 cell.top + Px(e.box.bottom)};
        if (box.right <= box.left || box.bottom <= box.top) continue;
        if (e.kind == ElementKind::Picture) {
            // Default look: the picture fills its cell with rounded corners on a soft tile.
            Canvas canvas(dc);
            canvas.FillRoundRect(box, Px(kRadius), ToArgb(theme::kHover));
            if (value.picture && PictureSize(value.picture).cx > 0) {
                UniqueRegion clip(CreateRoundRectRgn(box.left, box.top, box.right + 1, box.bottom + 1,
                                                     Px(kRadius * 2), Px(kRadius * 2)));
                SaveDcScope saved(dc);
                ExtSelectClipRgn(dc, clip.get(), RGN_AND);
                DrawPicture(dc, value.picture, box, PictureFit::Cover);
            }
            // A dark veil over the lower part, picture or not, keeps a light title drawn
            // there readable on the brightest preview.
            Canvas veil(dc);
            veil.ClipRoundRect(box, Px(kRadius));
            RECT lower{box.left, box.bottom - std::min<LONG>(Px(48), (box.bottom - box.top) / 2), box.right,
                       box.bottom};
            veil.FillVerticalGradient(lower, MakeArgb(0, 0, 0, 0), MakeArgb(200, 10, 14, 22));
        } else {
            const HFONT font = FontHandle(e.font, dpi());
            const UINT format = AlignmentFormat(e.alignment, e.wrap);
            const COLORREF colour = e.colour.value_or(theme::kText);
            if (OverPicture(e)) {
                // A shadow under text on a picture: it reads wherever the veil is thin.
                RECT shadow = box;
                OffsetRect(&shadow, Px(1), Px(1));
                DrawWideText(dc, value.wide, shadow, font, RGB(0, 0, 0), format);
            }
            DrawWideText(dc, value.wide, box, font, colour, format);
        }
    }
}

}  // namespace lv::toolkit
