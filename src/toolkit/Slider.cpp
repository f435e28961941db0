#include "toolkit/Slider.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "toolkit/Drawing.h"
#include "toolkit/Focus.h"

namespace lv::toolkit {
namespace {
constexpr int kThumb = 14;
}

bool Slider::Create(HWND parent, std::string_view name, int x, int y, int width, int height) {
    if (!CreateControl(kClassName, parent, name, x, y, width, height, WS_TABSTOP)) return false;
    MarkGroundUser(hwnd_);
    return true;
}

void Slider::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum + 1, maximum);
    SetPosition(position_);
}

void Slider::SetPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

int Slider::ThumbX(int position) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int half = Px(kThumb) / 2 + Px(1);
    int track = std::max<int>(1, client.right - 2 * half);
    return half + static_cast<int>(static_cast<long long>(track) * (position - minimum_) / (maximum_ - minimum_));
}

int Slider::PositionAt(int x) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int half = Px(kThumb) / 2 + Px(1);
    int track = std::max<int>(1, client.right - 2 * half);
    long long span = maximum_ - minimum_;
    int value = minimum_ + static_cast<int>((static_cast<long long>(x - half) * span * 2 + track) / (2 * track));
    return std::clamp(value, minimum_, maximum_);
}

void Slider::ChangeByUser(int position) {
    position = std::clamp(position, minimum_, maximum_);
    if (position == position_) return;
    SetPosition(position);
    UpdateWindow(hwnd_);
    changing_ = true;
    if (onPositionChanged) onPositionChanged(position);
}

void Slider::FinishChange() {
    if (!std::exchange(changing_, false)) return;
    if (onChangeFinished) onChangeFinished();
}

LRESULT Slider::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam);
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        dragging_ = true;
        ChangeByUser(PositionAt(x));
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (detail::TrackMouseLeave(hwnd_, tracking_)) {
            hot_ = true;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        if (dragging_) ChangeByUser(PositionAt(x));
        return 0;
    case WM_MOUSELEAVE:
        tracking_ = hot_ = false;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        dragging_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        InvalidateRect(hwnd_, nullptr, FALSE);
        FinishChange();
        return 0;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        FinishChange();
        return 0;
    case WM_MOUSEWHEEL:
        ChangeByUser(position_ + GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 5);
        FinishChange();
        return 0;
    case WM_KEYUP: FinishChange(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT: case VK_DOWN: ChangeByUser(position_ - 1); break;
        case VK_RIGHT: case VK_UP: ChangeByUser(position_ + 1); break;
        case VK_PRIOR: ChangeByUser(position_ + 10); break;
        case VK_NEXT: ChangeByUser(position_ - 10); break;
        case VK_HOME: ChangeByUser(minimum_); break;
        case VK_END: ChangeByUser(maximum_); break;
        }
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case TBM_GETPOS: return position_;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void Slider::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    PaintParentBackground(hwnd_, dc);
    const RECT& client = paint.client();
    int cy = client.bottom / 2;
    int half = Px(kThumb) / 2 + Px(1);
    int thumbX = ThumbX(position_);
    Canvas canvas(dc);
    RECT track{half, cy - Px(2), client.right - half, cy + Px(2)};
    canvas.FillRoundRect(track, Px(2), ToArgb(theme::kTrack));
    RECT filled{half, cy - Px(2), thumbX, cy + Px(2)};
    if (filled.right > filled.left) canvas.FillRoundRect(filled, Px(2), ToArgb(theme::kAccent));
    int r = Px(kThumb) / 2 + (hot_ || dragging_ ? Px(1) : 0);
    RECT thumb{thumbX - r, cy - r, thumbX + r, cy + r};
    canvas.FillEllipse(thumb, 0xFFFFFFFF);
    canvas.StrokeEllipse(thumb, ToArgb(theme::kAccent), Px(2));
    if (GetFocus() == hwnd_) DrawFocusRing(dc, client, Px(5), dpi());
}

}  // namespace lv::toolkit
