#include "toolkit/SkinWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "base/Text.h"
#include "toolkit/Drawing.h"
#include "toolkit/Font.h"

namespace lv::toolkit {
namespace {
constexpr int kButtonWidth = 42;
constexpr UINT_PTR kSubclassId = 0x4C56;

COLORREF Over(COLORREF ground, Argb colour) { return Mix(ground, ToColorref(colour), (colour >> 24) / 255.0); }

// The body carries a faint tint of the second colour; the controls paint it as their ground.
COLORREF BodyColour(Argb second) { return Mix(theme::kSurface, Over(theme::kSurface, second), 0.06); }

double RelativeLuminance(COLORREF c) {
    auto linear = [](unsigned channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

// Dark when white text reads better on it than the dark text does: the larger contrast
// ratio by the band's lightness wins (a lime or a yellow band takes the dark text).
bool IsDark(COLORREF c) {
    const double band = RelativeLuminance(c) + 0.05;
    return 1.05 / band > band / (RelativeLuminance(theme::kText) + 0.05);
}
}  // namespace

SkinWindow::~SkinWindow() {
    if (frame_ && IsWindow(frame_)) RemoveWindowSubclass(frame_, FrameSubclass, kSubclassId);
}

bool SkinWindow::Create(HWND frame, std::string_view name, std::string_view title) {
    frame_ = frame;
    title_.assign(title);
    RECT client{};
    GetClientRect(frame, &client);
    const Scale frameScale = Scale::Of(frame);
    if (!CreateControl(kClassName, frame, name, 0, 0, frameScale.Design(client.right), frameScale.Design(client.bottom),
                       WS_CLIPCHILDREN)) {
        return false;
    }
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
    // Controls may be children of the skin or of the frame beside it; both grounds are the skin.
    MarkSurface(hwnd_);
    MarkSurface(frame);
    SetWindowSubclass(frame, FrameSubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    return true;
}

LRESULT CALLBACK SkinWindow::FrameSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR data) {
    auto* self = reinterpret_cast<SkinWindow*>(data);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, FrameSubclass, id);
    if (message == WM_PRINTCLIENT && self->hwnd_) {
        RECT client{};
        GetClientRect(window, &client);
        self->Paint(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_SIZE && self->hwnd_ && wParam != SIZE_MINIMIZED) self->FitToFrame();
    bool shown = (message == WM_SHOWWINDOW && wParam) || (message == WM_SIZE && wParam != SIZE_MINIMIZED);
    if (shown && self->hwnd_ && self->repaintWhenShown_) self->RepaintWithControls();
    // The frame moved to a monitor of another DPI: every control in it keeps its
    // designed place and is laid out again at the new scale.
    if (message == WM_DPICHANGED) ApplyDpiChange(window, wParam, lParam);
    return result;
}

// The skin's place is the frame's whole client area, whatever the scale.
void SkinWindow::OnScaleChanged() { FitToFrame(); }

void SkinWindow::FitToFrame() {
    RECT client{};
    GetClientRect(frame_, &client);
    SetWindowPos(hwnd_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void SkinWindow::SetTitle(std::string_view title) {
    title_.assign(title);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void SkinWindow::SetColours(Argb first, Argb second) {
    bool bodyChanges = BodyColour(second) != BodyColour(second_);
    first_ = first;
    second_ = second;
    if (!hwnd_) return;
    if (!IsWindowVisible(frame_) || IsIconic(frame_)) {
        repaintWhenShown_ = true;
        return;
    }
    // A small step of the colour (a gradient tick) mostly leaves the body's faint tint as
    // it was: then only the title band and the frame line are drawn again.
    if (bodyChanges || repaintWhenShown_) RepaintWithControls();
    else RepaintTitleAndFrame();
    UpdateWindow(hwnd_);
}

void SkinWindow::RepaintTitleAndFrame() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const RECT parts[] = {{0, 0, client.right, Px(kTitleHeight)},
                          {0, 0, 1, client.bottom},
                          {client.right - 1, 0, client.right, client.bottom},
                          {0, client.bottom - 1, client.right, client.bottom}};
    for (const RECT& part : parts) InvalidateRect(hwnd_, &part, FALSE);
}

void SkinWindow::RepaintWithControls() {
    repaintWhenShown_ = false;
    // Only the skin and the controls drawn over its ground change; the lists stay.
    InvalidateRect(hwnd_, nullptr, FALSE);
    InvalidateGroundUsers(frame_);
}

void SkinWindow::SetOpacity(int opacity) {
    opacity_ = std::clamp(opacity, 0, 255);
    if (!frame_) return;
    LONG style = GetWindowLongA(frame_, GWL_EXSTYLE);
    if (!(style & WS_EX_LAYERED)) SetWindowLongA(frame_, GWL_EXSTYLE, style | WS_EX_LAYERED);
    SetLayeredWindowAttributes(frame_, 0, static_cast<BYTE>(opacity_), LWA_ALPHA);
}

void SkinWindow::ShowSkinButton(bool show) {
    skinButton_ = show;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

RECT SkinWindow::ButtonRect(int button) const {
    if (!hwnd_ || (button == kSkinButton && !skinButton_) || button < kSkinButton || button > kCloseButton) {
        return RECT{};
    }
    RECT client{};
    GetClientRect(hwnd_, &client);
    int slot = kCloseButton - button;  // 0 close, 1 minimise, 2 skin
    int right = client.right - slot * Px(kButtonWidth);
    return RECT{right - Px(kButtonWidth), 0, right, Px(kTitleHeight)};
}

int SkinWindow::ButtonAt(POINT point) const {
    for (int button = kSkinButton; button <= kCloseButton; ++button) {
        RECT r = ButtonRect(button);
        if (PtInRect(&r, point)) return button;
    }
    return kNoButton;
}

LRESULT SkinWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(hwnd_, &client);
        Paint(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnMouseDown(point); return 0;
    case WM_LBUTTONUP: OnMouseUp(point); return 0;
    case WM_MOUSEMOVE: OnMouseMove(point); return 0;
    case WM_MOUSELEAVE:
        tracking_ = false;
        if (hot_) {
            RECT r = ButtonRect(std::exchange(hot_, kNoButton));
            InvalidateRect(hwnd_, &r, FALSE);
        }
        return 0;
    case WM_CAPTURECHANGED: pressed_ = kNoButton; return 0;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void SkinWindow::OnMouseDown(POINT point) {
    int button = ButtonAt(point);
    if (button) {
        pressed_ = button;
        SetCapture(hwnd_);
        return;
    }
    if (point.y < Px(kTitleHeight)) {
        // Dragging the title moves the frame, as a system caption would.
        POINT screen = point;
        ClientToScreen(hwnd_, &screen);
        ReleaseCapture();
        SendMessageA(frame_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
}

void SkinWindow::OnMouseUp(POINT point) {
    int pressed = std::exchange(pressed_, kNoButton);
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (!pressed || ButtonAt(point) != pressed) return;
    switch (pressed) {
    case kSkinButton:
        if (onTitleButton) onTitleButton(kSkinButton);
        break;
    case kMinimiseButton: PostMessageA(frame_, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
    case kCloseButton: PostMessageA(frame_, WM_CLOSE, 0, 0); break;
    }
}

void SkinWindow::OnMouseMove(POINT point) {
    detail::TrackMouseLeave(hwnd_, tracking_);
    int hot = ButtonAt(point);
    if (hot != hot_) {
        RECT old = ButtonRect(std::exchange(hot_, hot));
        RECT now = ButtonRect(hot_);
        InvalidateRect(hwnd_, &old, FALSE);
        InvalidateRect(hwnd_, &now, FALSE);
    }
}

void SkinWindow::OnPaint() {
    BufferedPaint paint(hwnd_);
    Paint(paint.dc(), paint.client());
}

void SkinWindow::Paint(HDC dc, const RECT& client) {
    COLORREF band = Over(theme::kSurface, first_);
    COLORREF frameColour = Over(theme::kSurface, second_);
    COLORREF body = BodyColour(second_);
    FillSolid(dc, client, body);
    // Controls ask for their ground often (every gradient step): draw the title only
    // where it is wanted.
    RECT clip{};
    GetClipBox(dc, &clip);
    RECT title{0, 0, client.right, Px(kTitleHeight)};
    RECT wanted{};
    if (IntersectRect(&wanted, &clip, &title)) {
        FillSolid(dc, title, band);
        COLORREF ink = IsDark(band) ? RGB(255, 255, 255) : theme::kText;
        {
            // The product mark: a small rounded square in the title's ink.
            Canvas canvas(dc);
            RECT mark{Px(12), (Px(kTitleHeight) - Px(14)) / 2, Px(26), (Px(kTitleHeight) + Px(14)) / 2};
            canvas.FillRoundRect(mark, Px(4), ToArgb(ink, 230));
            RECT dot = mark;
            InflateRect(&dot, -Px(4), -Px(4));
            canvas.FillEllipse(dot, ToArgb(band));
        }
        Font titleFont{{}, 10, true};
        RECT text{Px(34), 0, client.right - 3 * Px(kButtonWidth), Px(kTitleHeight)};
        DrawGbkText(dc, title_, text, FontHandle(titleFont, dpi()), ink, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        for (int button = kSkinButton; button <= kCloseButton; ++button) PaintButton(dc, button);
    }
    UniqueBrush frame(CreateSolidBrush(frameColour));
    FrameRect(dc, &client, frame.get());
}

void SkinWindow::PaintButton(HDC dc, int button) {
    RECT r = ButtonRect(button);
    if (IsRectEmpty(&r)) return;
    COLORREF band = Over(theme::kSurface, first_);
    COLORREF ink = IsDark(band) ? RGB(255, 255, 255) : theme::kText;
    Canvas canvas(dc);
    if (button == hot_) {
        if (button == kCloseButton) {
            FillSolid(dc, r, RGB(232, 17, 35));
            ink = RGB(255, 255, 255);
        } else {
            canvas.FillRoundRect(r, 0, IsDark(band) ? MakeArgb(40, 255, 255, 255) : MakeArgb(24, 0, 0, 0));
        }
    }
    float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f, s = Px(5);
    Argb pen = ToArgb(ink);
    float width = std::max(1.0f, static_cast<float>(Px(1)) * 1.2f);
    switch (button) {
    case kCloseButton:
        canvas.Line(cx - s, cy - s, cx + s, cy + s, pen, width);
        canvas.Line(cx - s, cy + s, cx + s, cy - s, pen, width);
        break;
    case kMinimiseButton: canvas.Line(cx - s, cy, cx + s, cy, pen, width); break;
    case kSkinButton: {
        // A palette: a ring with three dots.
        const float k = static_cast<float>(scale().factor());
        RECT ring{static_cast<LONG>(cx - s - 2 * k), static_cast<LONG>(cy - s - 2 * k), static_cast<LONG>(cx + s + 3 * k),
                  static_cast<LONG>(cy + s + 3 * k)};
        canvas.StrokeEllipse(ring, pen, width);
        for (int i = 0; i < 3; ++i) {
            float angle = 3.1416f * (0.75f + 0.5f * i);
            float dx = cx + 0.5f * k + (s - k) * std::cos(angle), dy = cy + 0.5f * k + (s - k) * std::sin(angle);
            const float r = 1.5f * k;
            RECT dot{static_cast<LONG>(dx - r), static_cast<LONG>(dy - r), static_cast<LONG>(dx + r),
                     static_cast<LONG>(dy + r)};
            canvas.FillEllipse(dot, pen);
        }
        break;
    }
    }
}

}  // namespace lv::toolkit
