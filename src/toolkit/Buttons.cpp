/*
 * Drives and paints three clickable controls that share one input path. HandleMessage sends
 * painting to the derived class, answers the check query, offers the rest to HandleInput and
 * passes on what that declines. HandleInput keeps the pressed and hot flags that the painters
 * read, and an activation runs OnActivated and then onClick. State changes only invalidate the
 * window, so drawing happens at the next WM_PAINT.
 */
#include "toolkit/Buttons.h"

#include <windowsx.h>

#include "base/Text.h"
#include "toolkit/Drawing.h"
#include "toolkit/Focus.h"

namespace lv::toolkit {
namespace {
// DT_VCENTER has an effect only together with DT_SINGLELINE.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
}

template <typename Derived>
bool Pressable<Derived>::CreatePressable(const char* className, HWND parent, std::string_view name, int x, int y,
                                         int width, int height, std::string_view caption) {
    caption_.assign(caption);
    wide_ = GbkToWide(caption_);
    // A button without a caption gets its name as window text, while wide_, which is what gets
    // painted, stays empty.
    std::string text = caption_.empty() ? std::string(name) : caption_;
    if (!this->CreateControl(className, parent, name, x, y, width, height, WS_TABSTOP, 0, text.c_str())) return false;
    MarkGroundUser(this->hwnd_);
    return true;
}

template <typename Derived>
void Pressable<Derived>::SetCaption(std::string_view caption) {
    caption_.assign(caption);
    wide_ = GbkToWide(caption_);
    this->ShowCaptionAsText(caption_);
    if (this->hwnd_) InvalidateRect(this->hwnd_, nullptr, FALSE);
}

template <typename Derived>
bool Pressable<Derived>::HandleInput(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = this->hwnd_;
    switch (message) {
    // In a window class that receives double clicks, the second press of a quick pair arrives as
    // WM_LBUTTONDBLCLK. Handling it as a press makes two fast clicks count as two.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressed_ = true;
        // Capture brings the button-up here even when the pointer has left the control, so
        // pressed_ cannot stay set after a drag away.
        SetCapture(window);
        SetFocus(window);
        InvalidateRect(window, nullptr, FALSE);
        return true;
    case WM_LBUTTONUP: {
        // The flag is saved and cleared before the capture is released, because ReleaseCapture
        // sends WM_CAPTURECHANGED at once, and that handler also clears pressed_. Reading it
        // afterwards would lose the click.
        bool was = pressed_;
        pressed_ = false;
        if (GetCapture() == window) ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
        RECT client{};
        GetClientRect(window, &client);
        // The coordinates are signed: under capture, a release 3 pixels left of the control
        // arrives as x = -3. A release outside the client area cancels the click.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (was && PtInRect(&client, point)) {
            // Runs before onClick, so the handler already sees the new tick state.
            OnActivated();
            // The handler may destroy this control; nothing of it is used afterwards.
            if (onClick) onClick();
        }
        return true;
    }
    case WM_KEYUP:
        // Acts on release, since a held key repeats its key-down but comes up once. Other keys'
        // releases are consumed without effect.
        if (wParam == VK_SPACE || wParam == VK_RETURN) {
            OnActivated();
            if (onClick) onClick();
        }
        return true;
    case WM_MOUSEMOVE:
        // Windows reports a leave once per request, so WM_MOUSELEAVE clears tracking_ and the next
        // move can ask again.
        detail::TrackMouseLeave(window, tracking_);
        if (!hot_) {
            hot_ = true;
            InvalidateRect(window, nullptr, FALSE);
        }
        return true;
    case WM_MOUSELEAVE:
        tracking_ = false;
        hot_ = false;
        InvalidateRect(window, nullptr, FALSE);
        return true;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window abandons the press, and a later button-up then
        // finds pressed_ false and does nothing. After a normal release the flag is already clear.
        if (pressed_) {
            pressed_ = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        return true;
    case WM_SETFOCUS:
    // The focus ring is part of the painted face, so gaining or losing focus needs a repaint.
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return true;
    case WM_ERASEBKGND: return true;
    }
    return false;
}

template <typename Derived>
LRESULT Pressable<Derived>::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        static_cast<Derived*>(this)->OnPaint();
        return 0;
    }
    if (message == BM_GETCHECK) return CheckState();
    // WM_ERASEBKGND must return nonzero to say the background is dealt with; the painters draw it
    // themselves in their buffer. The other handled messages return 0.
    if (HandleInput(message, wParam, lParam)) return message == WM_ERASEBKGND ? 1 : 0;
    return this->DefaultControlProcedure(message, wParam, lParam);
}

// Does not call onClick, so setting the tick from code never looks like a user's click. It also
// works before the window exists.
template <typename Derived>
void Tickable<Derived>::SetChecked(bool checked) {
    checked_ = checked;
    if (HWND window = this->hwnd()) InvalidateRect(window, nullptr, FALSE);
}

// PushButton

bool PushButton::Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                        std::string_view caption) {
    return CreatePressable(kClassName, parent, name, x, y, width, height, caption);
}

void PushButton::SetPrimary(bool primary) {
    primary_ = primary;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PushButton::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    // The rounded corners leave parts of the rectangle uncovered, so the parent's background has
    // to be there first.
    PaintParentBackground(hwnd_, dc);
    RECT r = paint.client();
    // The inset leaves a margin for the focus ring, which is drawn on the full client area.
    InflateRect(&r, -Px(2), -Px(2));
    COLORREF fill = primary_ ? theme::kAccent : theme::kCard;
    // A pressed button is normally hot as well, so pressed is tested first.
    if (pressed_) fill = Mix(fill, primary_ ? RGB(0, 0, 0) : theme::kAccent, primary_ ? 0.18 : 0.12);
    else if (hot_) fill = Mix(fill, primary_ ? RGB(255, 255, 255) : theme::kAccent, primary_ ? 0.12 : 0.06);
    {
        // This block ends the canvas before the text and the focus ring are drawn on the same DC.
        Canvas canvas(dc);
        canvas.FillRoundRect(r, Px(6), ToArgb(fill));
        if (!primary_) canvas.StrokeRoundRect(r, Px(6), ToArgb(hot_ ? theme::kAccent : theme::kBorder), 1);
        if (isSwatch_) {
            RECT face = r;
            InflateRect(&face, -Px(4), -Px(4));
            canvas.FillRoundRect(face, Px(3), swatch_ | 0xFF000000u);
        }
    }
    DrawWideText(dc, wide_, r, FontHandle(Font{}, dpi()), primary_ ? theme::kAccentText : theme::kText,
                 kTextFormat | DT_CENTER);
    if (GetFocus() == hwnd_) DrawFocusRing(dc, paint.client(), Px(7), dpi());
}

void PushButton::SetSwatch(Argb colour) {
    isSwatch_ = true;
    // Forces the alpha byte to opaque, so a plain 0x00336699 is stored as 0xFF336699 and does not
    // vanish when filled.
    swatch_ = colour | 0xFF000000u;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// OptionBox

bool OptionBox::Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                       std::string_view caption) {
    return CreatePressable(kClassName, parent, name, x, y, width, height, caption);
}

void OptionBox::OnActivated() { SetChecked(!checked_); }

void OptionBox::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    PaintParentBackground(hwnd_, dc);
    const RECT& client = paint.client();
    int side = Px(16);
    // Centres the box vertically: with a side of 16 in a client area 24 high, it runs from 4 to
    // 20.
    RECT box{Px(2), (client.bottom - side) / 2, Px(2) + side, (client.bottom - side) / 2 + side};
    {
        Canvas canvas(dc);
        if (checked_) {
            canvas.FillRoundRect(box, Px(4), ToArgb(pressed_ ? Mix(theme::kAccent, RGB(0, 0, 0), 0.2) : theme::kAccent));
            // The tick's corners are fractions of the side, so its shape holds at every DPI.
            Gdiplus::PointF tick[3] = {{box.left + side * 0.24f, box.top + side * 0.52f},
                                       {box.left + side * 0.43f, box.top + side * 0.70f},
                                       {box.left + side * 0.77f, box.top + side * 0.32f}};
            canvas.Polyline(tick, 3, 0xFFFFFFFF, std::max(1.6f, Px(2) * 0.9f));
        } else {
            canvas.FillRoundRect(box, Px(4), ToArgb(pressed_ ? theme::kHover : theme::kCard));
            canvas.StrokeRoundRect(box, Px(4), ToArgb(hot_ ? theme::kAccent : RGB(160, 168, 180)), Px(1) * 1.3f);
        }
    }
    RECT text{box.right + Px(8), 0, client.right, client.bottom};
    DrawWideText(dc, wide_, text, FontHandle(Font{}, dpi()), theme::kText, kTextFormat);
    if (GetFocus() == hwnd_) DrawFocusRing(dc, client, Px(5), dpi());
}

// ModeButton

bool ModeButton::Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                        std::string_view caption) {
    return CreatePressable(kClassName, parent, name, x, y, width, height, caption);
}

void ModeButton::OnActivated() {
    // Choosing one mode unticks the other mode buttons of the same parent.
    HWND parent = GetParent(hwnd_);
    for (HWND sibling = GetWindow(parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling == hwnd_) continue;
        char className[64] = {};
        GetClassNameA(sibling, className, sizeof className);
        // Only a window of this class is known to keep a ModeButton pointer in its user data;
        // without the test the cast below could treat another control's data as one. A null
        // pointer is skipped too.
        if (lstrcmpA(className, kClassName) != 0) continue;
        if (auto* other = reinterpret_cast<ModeButton*>(GetWindowLongPtrA(sibling, GWLP_USERDATA))) {
            other->SetChecked(false);
        }
    }
    // Sets rather than toggles, so clicking the chosen mode again leaves it chosen, although
    // onClick still runs.
    SetChecked(true);
}

void ModeButton::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    PaintParentBackground(hwnd_, dc);
    const RECT& client = paint.client();
    int side = Px(16);
    RECT ring{Px(2), (client.bottom - side) / 2, Px(2) + side, (client.bottom - side) / 2 + side};
    {
        Canvas canvas(dc);
        canvas.FillEllipse(ring, ToArgb(checked_ ? theme::kAccent : (pressed_ ? theme::kHover : theme::kCard)));
        if (checked_) {
            RECT dot = ring;
            // At 100% scaling the ring is 16 wide, and 5 off each side leaves a dot of 6.
            InflateRect(&dot, -Px(5), -Px(5));
            canvas.FillEllipse(dot, 0xFFFFFFFF);
        } else {
            canvas.StrokeEllipse(ring, ToArgb(hot_ ? theme::kAccent : RGB(160, 168, 180)), Px(1) * 1.3f);
        }
    }
    RECT text{ring.right + Px(8), 0, client.right, client.bottom};
    DrawWideText(dc, wide_, text, FontHandle(Font{}, dpi()), theme::kText, kTextFormat);
    if (GetFocus() == hwnd_) DrawFocusRing(dc, client, Px(5), dpi());
}

// The template bodies are in this source file, so other files can link to them only through these
// instantiations. A new control built on Pressable needs its own line here, and one with a tick
// needs a Tickable line as well.
template class Pressable<PushButton>;
template class Pressable<OptionBox>;
template class Pressable<ModeButton>;
template class Tickable<OptionBox>;
template class Tickable<ModeButton>;

}  // namespace lv::toolkit
