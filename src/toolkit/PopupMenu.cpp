#include "toolkit/PopupMenu.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "base/Text.h"
#include "picture/Dib.h"
#include "toolkit/Drawing.h"
#include "toolkit/Font.h"
#include "toolkit/Picture.h"

namespace lv::toolkit {
namespace {
// Menu skin layout (little-endian), 6560 bytes:
//   0   magic "LVMSKIN\0"       8   u32 version (1)      12  u32 total size
//   16  u32 ARGB x 8: text, hover fill, hover text, border, separator, shadow, icon tint, spare
//   48  u8 x 64: shadow alpha by distance from the body edge, outwards
//   112 40 x 40 premultiplied BGRA: the hover highlight, drawn nine-sliced (inset 10)
//   6512 48 bytes: the skin's name, zero-padded
constexpr size_t kSkinSize = 6560;
constexpr int kHighlightSide = 40;
constexpr int kHighlightInset = 10;

struct SkinValues {
    Argb text = 0xFF1F2328, hoverFill = 0xFFEAF1FF, hoverText = 0xFF1D4ED8, border = 0xFFDADEE4;
    Argb separator = 0xFFE5E7EB, shadow = 0xFF0F172A, iconTint = 0xFF64748B;
    BYTE shadowRamp[64]{};
    const BYTE* highlight = nullptr;  // into the bytes, when they are valid
};

unsigned ReadU32(const std::string& b, size_t at) {
    unsigned v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

SkinValues ParseSkin(const std::string& bytes) {
    SkinValues v;
    for (int i = 0; i < 64; ++i) v.shadowRamp[i] = static_cast<BYTE>(std::max(0, 40 - i * 6));
    if (bytes.size() < kSkinSize || std::memcmp(bytes.data(), "LVMSKIN", 8) != 0 || ReadU32(bytes, 8) != 1 ||
        ReadU32(bytes, 12) != kSkinSize) {
        return v;  // unknown bytes: the built-in look
    }
    Argb* colours[] = {&v.text, &v.hoverFill, &v.hoverText, &v.border, &v.separator, &v.shadow, &v.iconTint};
    for (size_t i = 0; i < std::size(colours); ++i) *colours[i] = ReadU32(bytes, 16 + i * 4);
    std::memcpy(v.shadowRamp, bytes.data() + 48, 64);
    v.highlight = reinterpret_cast<const BYTE*>(bytes.data()) + 112;
    return v;
}

BYTE Premultiply(unsigned channel, unsigned alpha) { return static_cast<BYTE>(channel * alpha / 255); }
}  // namespace

PopupMenu::~PopupMenu() { Destroy(); }

void PopupMenu::Create(const MenuLook& look, Callback callback) {
    look_ = look;
    callback_ = std::move(callback);
}

void PopupMenu::Destroy() {
    DestroyDetached();
    items_.clear();
}

int PopupMenu::AddItem(std::string_view text) {
    items_.push_back(Item{std::string(text), GbkToWide(text), 0});
    return ItemCount();
}

void PopupMenu::SetItemText(int item, std::string_view text) {
    if (item < 1 || item > ItemCount()) return;
    items_[static_cast<size_t>(item - 1)] = Item{std::string(text), GbkToWide(text), ItemIcon(item)};
    if (open()) Render();
}

std::string PopupMenu::ItemText(int item) const {
    return item >= 1 && item <= ItemCount() ? items_[static_cast<size_t>(item - 1)].text : std::string();
}

void PopupMenu::SetItemIcon(int item, int picture) {
    if (item < 1 || item > ItemCount()) return;
    items_[static_cast<size_t>(item - 1)].picture = picture;
    if (open()) Render();
}

int PopupMenu::ItemIcon(int item) const {
    return item >= 1 && item <= ItemCount() ? items_[static_cast<size_t>(item - 1)].picture : 0;
}

int PopupMenu::Size(int which) const { return Scale::Of(hwnd_).Px(std::max(0, look_.sizes[which])); }

SIZE PopupMenu::MenuSize() const {
    const Scale scale = Scale::Of(hwnd_);
    HFONT font = FontHandle(Font{}, scale.dpi());
    UniqueReleaseDc screen(nullptr);
    SelectObjectScope selected(screen.get(), font);
    int widest = scale.Px(60);
    for (const Item& item : items_) {
        SIZE extent{};
        GetTextExtentPoint32W(screen.get(), item.wide.c_str(), static_cast<int>(item.wide.size()), &extent);
        widest = std::max<int>(widest, extent.cx);
    }
    int width = Size(1) * 2 + Size(2) + scale.Px(6) + widest + Size(3);
    int height = Size(1) * 2 + std::max(1, ItemCount()) * Size(0);
    return SIZE{width, height};
}

RECT PopupMenu::ItemRect(int item) const {
    SIZE body = MenuSize();
    int top = margin_ + Size(1) + (item - 1) * Size(0);
    return RECT{margin_ + Size(1), top, margin_ + body.cx - Size(1), top + Size(0)};
}

int PopupMenu::ItemAt(POINT client) const {
    for (int item = 1; item <= ItemCount(); ++item) {
        RECT r = ItemRect(item);
        if (PtInRect(&r, client)) return item;
    }
    return 0;
}

RECT PopupMenu::ItemScreenRect(int item) const {
    if (!open() || item < 1 || item > ItemCount()) return RECT{};
    RECT r = ItemRect(item);
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void PopupMenu::PopUp(HWND owner) {
    POINT cursor{};
    GetCursorPos(&cursor);
    PopUpAt(cursor.x, cursor.y, owner);
}

void PopupMenu::PopUpAt(int screenX, int screenY, HWND owner) {
    if (!hwnd_) {
        RegisterWindowClassOnce(kClassName, StaticProcedure, 0);
        CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, "", WS_POPUP, 0, 0, 1, 1,
                        owner, nullptr, GetModuleHandleA(nullptr), this);
        if (!hwnd_) {
            LV_LOG_LAST_ERROR("CreateWindowEx %s", kClassName);
            return;
        }
    }
    SetWindowLongPtrA(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    // Sized for the monitor it opens on.
    SetWindowScale(hwnd_, MonitorDpiAt(POINT{screenX, screenY}));
    margin_ = std::max(Size(5), Scale::Of(hwnd_).Px(2)) * 3;
    SIZE body = MenuSize();
    int width = body.cx + margin_ * 2, height = body.cy + margin_ * 2;
    // Keep the menu on the monitor, opening up or left when there is no room.
    MONITORINFO monitor{sizeof monitor};
    GetMonitorInfoA(MonitorFromPoint(POINT{screenX, screenY}, MONITOR_DEFAULTTONEAREST), &monitor);
    int x = screenX - margin_, y = screenY - margin_;
    if (x + width > monitor.rcWork.right) x = screenX - body.cx - margin_;
    if (y + height > monitor.rcWork.bottom) y = screenY - body.cy - margin_;
    x = std::max<int>(x, monitor.rcWork.left - margin_);
    y = std::max<int>(y, monitor.rcWork.top - margin_);
    hot_ = 0;
    std::wstring texts;
    for (const Item& item : items_) texts += (texts.empty() ? L"" : L"\n") + item.wide;
    SetWindowTextW(hwnd_, texts.c_str());
    SetWindowPos(hwnd_, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
    Render();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    SetCapture(hwnd_);
    if (callback_) callback_(0, kOpened);
}

void PopupMenu::Close() {
    if (!open()) return;
    // Hidden first: giving up the capture reports a capture change, which must not
    // count as a second dismissal.
    ShowWindow(hwnd_, SW_HIDE);
    if (GetCapture() == hwnd_) ReleaseCapture();
}

void PopupMenu::Finish(int item) {

    Close();
    // The callback may destroy or refill the menu: copy what it needs first.
    Callback callback = callback_;
    if (callback) callback(item, item ? kItemChosen : kDismissed);
}

void PopupMenu::SetHot(int item) {
    if (item == hot_) return;
    hot_ = item;
    Render();
}

LRESULT PopupMenu::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {

    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_MOUSEMOVE: SetHot(ItemAt(point)); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        RECT window{};
        GetClientRect(hwnd_, &window);
        if (!PtInRect(&window, point)) Finish(0);  // a press outside closes the menu
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        int item = ItemAt(point);
        if (item) Finish(item);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_ESCAPE: Finish(0); break;
        case VK_UP: SetHot(hot_ > 1 ? hot_ - 1 : ItemCount()); break;
        case VK_DOWN: SetHot(hot_ < ItemCount() ? hot_ + 1 : 1); break;
        case VK_RETURN:
        case VK_SPACE:
            if (hot_) Finish(hot_);
            break;
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd_ && IsWindowVisible(hwnd_)) Finish(0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && IsWindowVisible(hwnd_)) Finish(0);
        return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    }
    return DefaultProcedure(message, wParam, lParam);
}

void PopupMenu::Render() {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    int width = window.right - window.left, height = window.bottom - window.top;
    picture::Dib dib;
    if (!dib.Create(width, height)) return;
    auto* pixels = static_cast<DWORD*>(dib.bits);
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0u);
    SkinValues skin = ParseSkin(look_.skin);
    RECT body{margin_, margin_, width - margin_, height - margin_};
    const Scale scale = Scale::Of(hwnd_);
    int radius = Size(4);
    // Soft shadow: the ramp's alpha by distance outside the body, a little lower down.
    unsigned sr = (skin.shadow >> 16) & 255, sg = (skin.shadow >> 8) & 255, sb = skin.shadow & 255;
    int drop = scale.Px(2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int dx = std::max({static_cast<int>(body.left + radius) - x, 0, x - static_cast<int>(body.right - 1 - radius)});
            int dy = std::max({static_cast<int>(body.top + radius + drop) - y, 0,
                               y - static_cast<int>(body.bottom - 1 - radius + drop)});
            double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy)) - radius;
            int index = std::clamp(static_cast<int>(distance * 64.0 / std::max(1, margin_)), 0, 63);
            unsigned a = distance <= 0 ? skin.shadowRamp[0] : skin.shadowRamp[index];
            pixels[static_cast<size_t>(y) * width + x] =
                a << 24 | Premultiply(sr, a) << 16 | Premultiply(sg, a) << 8 | Premultiply(sb, a);
        }
    }
    UniqueDeleteDc memory(CreateCompatibleDC(nullptr));
    SelectObjectScope selected(memory.get(), dib.bitmap.get());
    HDC dc = memory.get();
    {
        Canvas canvas(dc);
        canvas.FillRoundRect(body, static_cast<float>(radius), look_.background);
        RECT column{body.left, body.top, body.left + Size(1) + Size(2), body.bottom};
        canvas.ClipRoundRect(body, static_cast<float>(radius));
        canvas.FillRoundRect(column, 0, look_.iconColumn);
    }
    {
        Canvas canvas(dc);
        canvas.StrokeRoundRect(body, static_cast<float>(radius), skin.border, 1);
    }
    for (int item = 1; item <= ItemCount(); ++item) {
        RECT r = ItemRect(item);
        bool hot = item == hot_;
        if (hot) {
            RECT pill = r;
            InflateRect(&pill, -scale.Px(2), -scale.Px(1));
            if (skin.highlight) {
                // Nine-slice of the skin's highlight picture.
                picture::Dib tile;
                tile.Create(kHighlightSide, kHighlightSide);
                std::memcpy(tile.bits, skin.highlight, kHighlightSide * kHighlightSide * 4);
                int k = kHighlightInset, s = kHighlightSide, kd = std::min<int>(k, (pill.bottom - pill.top) / 2);
                int xs[4] = {static_cast<int>(pill.left), static_cast<int>(pill.left) + kd, static_cast<int>(pill.right) - kd, static_cast<int>(pill.right)};
                int ys[4] = {static_cast<int>(pill.top), static_cast<int>(pill.top) + kd, static_cast<int>(pill.bottom) - kd, static_cast<int>(pill.bottom)};
                int us[4] = {0, k, s - k, s};
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        picture::BlendDib(dc, tile, RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]},
                                 RECT{us[i], us[j], us[i + 1], us[j + 1]}, 255);
            } else {
                Canvas canvas(dc);
                canvas.FillRoundRect(pill, scale.Px(4), skin.hoverFill);
            }
        }
        const Item& it = items_[static_cast<size_t>(item - 1)];
        int icon = scale.Px(16);
        RECT iconBox{r.left + (Size(2) - icon) / 2, r.top + (Size(0) - icon) / 2, 0, 0};
        iconBox.right = iconBox.left + icon;
        iconBox.bottom = iconBox.top + icon;
        if (it.picture) DrawPicture(dc, it.picture, iconBox, PictureFit::Contain);
        RECT text{r.left + Size(2) + scale.Px(6), r.top, r.right - Size(3) / 2, r.bottom};
        // GDI text leaves alpha at 0: draw it on an opaque copy of the row, then put it back.
        int tw = text.right - text.left, th = text.bottom - text.top;
        if (tw > 0 && th > 0) {
            DrawWideText(dc, it.wide, text, FontHandle(Font{}, scale.dpi()), ToColorref(hot ? skin.hoverText : skin.text),
                         DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            GdiFlush();
            for (int y = text.top; y < text.bottom; ++y) {
                for (int x = text.left; x < text.right; ++x) pixels[static_cast<size_t>(y) * width + x] |= 0xFF000000u;
            }
        }
    }
    POINT source{0, 0};
    SIZE size{width, height};
    POINT position{window.left, window.top};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UniqueReleaseDc screen(nullptr);
    UpdateLayeredWindow(hwnd_, screen.get(), &position, &size, dc, &source, 0, &blend, ULW_ALPHA);
}

}  // namespace lv::toolkit
