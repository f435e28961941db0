#pragma once
// A scrolling grid of items, numbered from 1, each drawn from a list of elements that
// the element command sets up: element c draws column c of every item. Kind 0 is a text
// element, kind 5 a picture in the toolkit's default look (rounded, filling its cell).
// Only the rows in view are painted. The arrow keys move a keyboard cursor (drawn as the
// focus ring) and Enter or Space click the item under it. Other programs read the count
// the selection and the items' places with LB_GETCOUNT, LB_GETCURSEL and LB_GETITEMRECT.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Font.h"
#include "toolkit/Scrolling.h"

namespace lv::toolkit {

enum class ElementKind { Text = 0, Picture = 5 };

class IconList : public Control<IconList> {
public:
    static constexpr const char* kClassName = "Lumivane.IconList";

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height);

    // Appends an element. The rectangle is inside the item (96-DPI pixels). Alignment picks
    // one of nine positions: value / 3 is across (0 left, 1 centre, 2 right), value % 3 is
    // down (0 top, 1 middle, 2 bottom). Text colour is a COLORREF (0x00BBGGRR); left out,
    // the toolkit's text colour is used; font left out gives the toolkit's font.
    void AddElement(int kind, int left, int top, int width, int height, bool wrap, int alignment = 0,
                    const std::optional<Font>& font = std::nullopt,
                    std::optional<COLORREF> textColour = std::nullopt);
    int ElementCount() const { return static_cast<int>(elements_.size()); }

    // Adds an empty item at the end; gives its number.
    int AddItem();
    void RemoveAll();
    int ItemCount() const { return static_cast<int>(items_.size()); }
    // Column c (from 1) of item n; with redraw false the change shows at the next Refresh.
    void SetItemText(int item, int column, std::string_view text, bool redraw = true);
    std::string ItemText(int item, int column) const;
    // Picture of a picture column (the catalog uses column 1): a picture number, 0 for none.
    void SetItemPicture(int item, int column, int picture, bool redraw = true);
    int ItemPicture(int item, int column) const;
    // Lays the items out again and repaints.
    void Refresh();
    // Selects item n (0 clears) and scrolls it into view; raises no event.
    void Select(int item);
    int Selection() const { return selection_; }
    void ScrollToItem(int item);
    int ScrollOffset() const { return scroll_.offset(); }
    // Items drawn by the last paint: only those in view are.
    int LastPaintedItemCount() const { return lastPainted_; }
    // Client-relative rectangle of item n in device pixels, as laid out now.
    RECT ItemRect(int item) const;
    // The items in view now, first and last (0, 0 for none).
    std::pair<int, int> ItemsInView() const;

    std::function<void(int item)> onItemClicked;
    std::function<void(int item)> onItemRightClicked;
    // Called when a paint shows other items than the one before (scrolling, resizing).
    std::function<void(int first, int last)> onItemsInViewChanged;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Element {
        ElementKind kind = ElementKind::Text;
        RECT box{};
        bool wrap = false;
        int alignment = 0;
        Font font;
        std::optional<COLORREF> colour;
    };
    struct Cell {
        std::string text;
        std::wstring wide;
        int picture = 0;
    };
    struct Item {
        std::vector<Cell> cells;
    };

    void OnPaint();
    void PaintItem(HDC dc, int item, const RECT& cell);
    bool OverPicture(const Element& text) const;
    void OnMouseDown(int x, int y, bool right);
    void OnMouseMove(int x, int y);
    void OnKeyDown(WPARAM key);
    int ItemAt(int x, int y) const;
    SIZE CellSize() const;
    int Columns() const;
    void UpdateScrollRange();
    Cell* FindCell(int item, int column);
    const Cell* FindCell(int item, int column) const;
    void InvalidateItem(int item);

    std::vector<Element> elements_;
    std::vector<Item> items_;
    int selection_ = 0;
    int hot_ = 0;
    int pressed_ = 0;
    int keyboardItem_ = 0;
    bool tracking_ = false;
    int lastPainted_ = 0;
    std::pair<int, int> inView_{0, 0};
    ScrollState scroll_;
};

}  // namespace lv::toolkit
