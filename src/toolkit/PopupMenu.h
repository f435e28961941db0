#pragma once
// A popup menu in its own layered window with a soft shadow. Created with a look (menu
// skin bytes, two colours and six size values) and a callback that gets the item number
// and a notification code: kItemChosen when the user picks an item. While open, the
// window's text is the items' texts, one a line, for other programs to read.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Window.h"
#include "toolkit/Control.h"

namespace lv::toolkit {

// Size values, in order: item height, frame padding, icon column width, right margin,
// corner radius, shadow spread (96-DPI pixels).
struct MenuLook {
    std::string skin;  // menu skin bytes (the layout is in assets/make_menu_skin.py)
    Argb background = 0xFFFFFFFF;
    Argb iconColumn = 0xFFFFFFFF;
    int sizes[6] = {25, 3, 25, 25, 3, 3};
};

class PopupMenu : public WindowBase<PopupMenu> {
public:
    static constexpr const char* kClassName = "Lumivane.PopupMenu";
    static constexpr int kOpened = 1;
    static constexpr int kDismissed = 2;
    static constexpr int kItemChosen = 14;
    using Callback = std::function<void(int item, int code)>;

    PopupMenu() = default;
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    void Create(const MenuLook& look, Callback callback);
    // Closes the menu and forgets its items.
    void Destroy();
    int AddItem(std::string_view text);
    void SetItemText(int item, std::string_view text);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    std::string ItemText(int item) const;
    // A picture number, 0 for none.
    void SetItemIcon(int item, int picture);
    int ItemIcon(int item) const;

    // Shows the menu at the mouse position (or at a screen point) and returns at once; the
    // callback reports the choice. owner: the window the menu belongs to (may be null).
    void PopUp(HWND owner = nullptr);
    void PopUpAt(int screenX, int screenY, HWND owner = nullptr);
    void Close();
    bool open() const { return hwnd_ && IsWindowVisible(hwnd_); }
    // Screen rectangle of item n while open.
    RECT ItemScreenRect(int item) const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Item {
        std::string text;
        std::wstring wide;
        int picture = 0;
    };
    struct Skin;

    int Size(int which) const;
    SIZE MenuSize() const;
    RECT ItemRect(int item) const;  // in window coordinates
    int ItemAt(POINT client) const;
    void Render();
    void Finish(int item);
    void SetHot(int item);

    MenuLook look_;
    Callback callback_;
    std::vector<Item> items_;
    int hot_ = 0;
    int margin_ = 0;  // shadow room around the menu body
};

}  // namespace lv::toolkit
