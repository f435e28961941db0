#include "toolkit/ColourPicker.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "picture/Dib.h"
#include "toolkit/Drawing.h"
#include "toolkit/Font.h"

namespace lv::toolkit {

Argb HsvToArgb(const Hsv& hsv) {
    double h = std::fmod(std::max(0.0, hsv.hue), 360.0) / 60.0;
    double s = std::clamp(hsv.saturation, 0.0, 1.0), v = std::clamp(hsv.value, 0.0, 1.0);
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    auto byte = [m](double t) { return static_cast<unsigned>(std::lround((t + m) * 255)); };
    return MakeArgb(255, byte(r), byte(g), byte(b));
}

Hsv ArgbToHsv(Argb colour) {
    double r = ((colour >> 16) & 255) / 255.0, g = ((colour >> 8) & 255) / 255.0, b = (colour & 255) / 255.0;
    double high = std::max({r, g, b}), low = std::min({r, g, b}), d = high - low;
    Hsv hsv;
    hsv.value = high;
    hsv.saturation = high > 0 ? d / high : 0;
    if (d > 0) {
        if (high == r) hsv.hue = 60 * std::fmod((g - b) / d, 6.0);
        else if (high == g) hsv.hue = 60 * ((b - r) / d + 2);
        else hsv.hue = 60 * ((r - g) / d + 4);
        if (hsv.hue < 0) hsv.hue += 360;
    }
    return hsv;
}

ColourPicker::ColourPicker() = default;
ColourPicker::~ColourPicker() = default;

bool ColourPicker::Create(HWND parent, std::string_view name, int x, int y, int width, int height) {
    if (!CreateControl(kClassName, parent, name, x, y, width, height, WS_TABSTOP)) return false;
    MarkGroundUser(hwnd_);
    return true;
}

void ColourPicker::SetColour(Argb colour) {
    colour_ = colour | 0xFF000000u;
    hsv_ = ArgbToHsv(colour_);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

RECT ColourPicker::FieldRect() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int side = client.bottom - 2 * Px(8);
    return RECT{Px(8), Px(8), Px(8) + side, Px(8) + side};
}

RECT ColourPicker::HueRect() const {
    RECT field = FieldRect();
    return RECT{field.right + Px(12), field.top, field.right + Px(12) + Px(18), field.bottom};
}

RECT ColourPicker::PreviewRect() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    RECT hue = HueRect();
    return RECT{hue.right + Px(14), hue.top, client.right - Px(8), hue.top + Px(72)};
}

void ColourPicker::ChangeByUser(const Hsv& hsv) {
    const Argb colour = HsvToArgb(hsv);
    const bool changed = colour != colour_;
    // The swatch and its text are painted from the new colour, never the one before.
    hsv_ = hsv;
    colour_ = colour;
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    if (changed && onColourChanged) onColourChanged(colour_);
}

void ColourPicker::TrackTo(POINT point) {
    Hsv hsv = hsv_;
    if (drag_ == Drag::Field) {
        RECT f = FieldRect();
        hsv.saturation = std::clamp(static_cast<double>(point.x - f.left) / std::max<LONG>(1, f.right - f.left - 1), 0.0, 1.0);
        hsv.value = 1 - std::clamp(static_cast<double>(point.y - f.top) / std::max<LONG>(1, f.bottom - f.top - 1), 0.0, 1.0);
    } else if (drag_ == Drag::Hue) {
        RECT h = HueRect();
        hsv.hue = 360 * std::clamp(static_cast<double>(point.y - h.top) / std::max<LONG>(1, h.bottom - h.top), 0.0, 0.9999);
    } else {
        return;
    }
    ChangeByUser(hsv);
}

LRESULT ColourPicker::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd_);
        RECT field = FieldRect(), hue = HueRect();
        InflateRect(&hue, Px(4), 0);
        drag_ = PtInRect(&field, point) ? Drag::Field : PtInRect(&hue, point) ? Drag::Hue : Drag::None;
        if (drag_ != Drag::None) {
            SetCapture(hwnd_);
            TrackTo(point);
        }
        return 0;
    }
    case WM_MOUSEMOVE: TrackTo(point); return 0;
    case WM_LBUTTONUP:
        drag_ = Drag::None;
        if (GetCapture() == hwnd_) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED: drag_ = Drag::None; return 0;
    case WM_KEYDOWN: {
        Hsv hsv = hsv_;
        double step = 1.0 / 100;
        switch (wParam) {
        case VK_LEFT: hsv.saturation = std::max(0.0, hsv.saturation - step); break;
        case VK_RIGHT: hsv.saturation = std::min(1.0, hsv.saturation + step); break;
        case VK_UP: hsv.value = std::min(1.0, hsv.value + step); break;
        case VK_DOWN: hsv.value = std::max(0.0, hsv.value - step); break;
        case VK_PRIOR: hsv.hue = std::fmod(hsv.hue + 359, 360.0); break;
        case VK_NEXT: hsv.hue = std::fmod(hsv.hue + 1, 360.0); break;
        default: return 0;
        }
        ChangeByUser(hsv);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void ColourPicker::RenderField() {
    RECT f = FieldRect();
    int w = f.right - f.left, h = f.bottom - f.top;
    if (w <= 0 || h <= 0) return;
    if (field_ && field_->width == w && field_->height == h && fieldHue_ == hsv_.hue) return;
    if (!field_) field_ = std::make_unique<picture::Dib>();
    if (!field_->Create(w, h)) return;
    auto* pixels = static_cast<DWORD*>(field_->bits);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Hsv p{hsv_.hue, static_cast<double>(x) / std::max(1, w - 1), 1 - static_cast<double>(y) / std::max(1, h - 1)};
            pixels[static_cast<size_t>(y) * w + x] = HsvToArgb(p);
        }
    }
    fieldHue_ = hsv_.hue;
}

void ColourPicker::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    PaintParentBackground(hwnd_, dc);
    RenderField();
    RECT f = FieldRect();
    if (field_ && *field_) {
        UniqueRegion clip(CreateRoundRectRgn(f.left, f.top, f.right + 1, f.bottom + 1, Px(10), Px(10)));
        SaveDcScope saved(dc);
        ExtSelectClipRgn(dc, clip.get(), RGN_AND);
        picture::BlendDib(dc, *field_, f, RECT{0, 0, field_->width, field_->height}, 255);
    }
    RECT hue = HueRect();
    int hh = hue.bottom - hue.top;
    for (int y = 0; y < hh; ++y) {
        RECT line{hue.left, hue.top + y, hue.right, hue.top + y + 1};
        FillSolid(dc, line, ToColorref(HsvToArgb(Hsv{360.0 * y / hh, 1, 1})));
    }
    Canvas canvas(dc);
    canvas.StrokeRoundRect(f, Px(5), ToArgb(theme::kBorder), 1);
    canvas.StrokeRoundRect(hue, Px(3), ToArgb(theme::kBorder), 1);
    // Markers: a ring on the field, a bar on the strip.
    int mx = f.left + static_cast<int>(std::lround(hsv_.saturation * (f.right - f.left - 1)));
    int my = f.top + static_cast<int>(std::lround((1 - hsv_.value) * (f.bottom - f.top - 1)));
    RECT ring{mx - Px(7), my - Px(7), mx + Px(7), my + Px(7)};
    canvas.StrokeEllipse(ring, 0xFFFFFFFF, Px(2));
    InflateRect(&ring, Px(1), Px(1));
    canvas.StrokeEllipse(ring, 0x80000000, 1);
    int hy = hue.top + static_cast<int>(std::lround(hsv_.hue / 360.0 * hh));
    RECT bar{hue.left - Px(3), hy - Px(3), hue.right + Px(3), hy + Px(3)};
    canvas.FillRoundRect(bar, Px(3), 0xFFFFFFFF);
    canvas.StrokeRoundRect(bar, Px(3), 0xFF6B7280, 1);
    RECT preview = PreviewRect();
    if (preview.right > preview.left) {
        canvas.FillRoundRect(preview, Px(8), colour_);
        canvas.StrokeRoundRect(preview, Px(8), ToArgb(theme::kBorder), 1);
        wchar_t hex[16];
        swprintf(hex, 16, L"#%02X%02X%02X", (colour_ >> 16) & 255, (colour_ >> 8) & 255, colour_ & 255);
        RECT text{preview.left, preview.bottom + Px(8), preview.right, preview.bottom + Px(30)};
        DrawWideText(dc, hex, text, FontHandle(Font{{}, 11, true}, dpi()), theme::kText,
                     DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        wchar_t rgb[40];
        swprintf(rgb, 40, L"%u, %u, %u", (colour_ >> 16) & 255, (colour_ >> 8) & 255, colour_ & 255);
        RECT line{preview.left - Px(8), text.bottom, preview.right + Px(8), text.bottom + Px(20)};
        DrawWideText(dc, rgb, line, FontHandle(Font{}, dpi()), theme::kMutedText,
                     DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

}  // namespace lv::toolkit
