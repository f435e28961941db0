#pragma once
// A flat list of text items, numbered from 1, with an optional icon per item (a picture
// number). Selecting from code raises no event; the user's selection (click or keyboard)
// raises onItemSelected with the new item's number. Other programs (accessibility tools,
// tests) read it with the list box queries LB_GETCOUNT, LB_GETCURSEL, LB_GETITEMRECT and
// LB_GETITEMDATA, whose item data is the item's icon.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Font.h"
#include "toolkit/Scrolling.h"

namespace lv::toolkit {

class ListBox : public Control<ListBox> {
public:
    static constexpr const char* kClassName = "Lumivane.ListBox";

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height);

    void RemoveAll();
    // Adds an item at the end; gives its number.
    int AddItem(std::string_view text);
    // Adds an item whose text differs from what is shown (a name the code page cannot hold,
    // reached through another form of it).
    int AddItem(std::string_view text, std::wstring_view shown);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    // Text of item n (from 1); empty for a number not in the list.
    std::string ItemText(int item) const;
    // Selected item, 0 for none.
    int Selection() const { return selection_; }
    // Selects item n (0 or an unknown number clears the selection); raises no event.
    void SetSelection(int item);
    // Icon of item n: a picture number, 0 for none. Takes effect at the next redraw.
    void SetItemIcon(int item, int picture);
    int ItemIcon(int item) const;
    void RedrawItem(int item);
    void SetFont(const Font& font);

    std::function<void()> onDoubleClick;
    std::function<void(int item)> onItemSelected;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Item {
        std::string text;
        std::wstring wide;
        int icon = 0;
    };

    void OnPaint();
    void OnMouseDown(int x, int y);
    void OnMouseMove(int x, int y, WPARAM keys);
    void OnKeyDown(WPARAM key);
    int ItemAt(int y) const;
    RECT ItemRect(int item) const;
    int ItemHeight() const;
    void UpdateScrollRange();
    void ScrollIntoView(int item);
    void SelectByUser(int item);

    std::vector<Item> items_;
    int selection_ = 0;
    int hot_ = 0;
    bool tracking_ = false;
    Font font_;
    ScrollState scroll_;
};

}  // namespace lv::toolkit
