#include "toolkit/Drawing.h"

#include <algorithm>

#include "base/Text.h"

namespace lv::toolkit {
namespace {
constexpr const char* kSurfaceProperty = "LvSurface";
using namespace Gdiplus;
using namespace Gdiplus::DllExports;
}  // namespace

COLORREF Mix(COLORREF a, COLORREF b, double t) {
    auto channel = [t](int x, int y) { return static_cast<BYTE>(std::clamp(x + (y - x) * t + 0.5, 0.0, 255.0)); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

BufferedPaint::BufferedPaint(HWND window) : paint_(window) {
    GetClientRect(window, &client_);
    int width = std::max<LONG>(1, client_.right), height = std::max<LONG>(1, client_.bottom);
    memory_.reset(CreateCompatibleDC(paint_.dc()));
    bitmap_.reset(CreateCompatibleBitmap(paint_.dc(), width, height));
    oldBitmap_ = SelectObject(memory_.get(), bitmap_.get());
    SetBkMode(memory_.get(), TRANSPARENT);
}

BufferedPaint::~BufferedPaint() {
    const RECT& d = paint_.dirty();
    BitBlt(paint_.dc(), d.left, d.top, d.right - d.left, d.bottom - d.top, memory_.get(), d.left, d.top, SRCCOPY);
    SelectObject(memory_.get(), oldBitmap_);
}

void MarkSurface(HWND window) { SetPropA(window, kSurfaceProperty, reinterpret_cast<HANDLE>(1)); }

void MarkGroundUser(HWND window) { SetPropA(window, "LvGround", reinterpret_cast<HANDLE>(1)); }

namespace {
BOOL CALLBACK InvalidateGroundUser(HWND window, LPARAM) {
    if (GetPropA(window, "LvGround")) InvalidateRect(window, nullptr, FALSE);
    return TRUE;
}
}  // namespace

void InvalidateGroundUsers(HWND surface) { EnumChildWindows(surface, InvalidateGroundUser, 0); }

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void PaintParentBackground(HWND child, HDC dc) {
    RECT client{};
    GetClientRect(child, &client);
    HWND parent = GetParent(child);
    if (!parent || !GetPropA(parent, kSurfaceProperty) || (GetWindowLongA(child, GWL_STYLE) & WS_CHILD) == 0) {
        FillSolid(dc, client, theme::kSurface);
        return;
    }
    POINT origin{0, 0};
    MapWindowPoints(child, parent, &origin, 1);
    SaveDcScope saved(dc);
    POINT old{};
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    IntersectClipRect(dc, origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
    SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
}

UniqueGpPath RoundRectPath(const RECT& r, float radius) {
    UniqueGpPath path;
    GdipCreatePath(FillModeAlternate, path.put());
    float x = static_cast<float>(r.left), y = static_cast<float>(r.top);
    float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    float d = std::min({radius * 2, w, h});
    if (d <= 0.5f) {
        GdipAddPathRectangle(path.get(), x, y, w, h);
        return path;
    }
    GdipAddPathArc(path.get(), x, y, d, d, 180, 90);
    GdipAddPathArc(path.get(), x + w - d, y, d, d, 270, 90);
    GdipAddPathArc(path.get(), x + w - d, y + h - d, d, d, 0, 90);
    GdipAddPathArc(path.get(), x, y + h - d, d, d, 90, 90);
    GdipClosePathFigure(path.get());
    return path;
}

namespace {
struct PenDeleter {
    static void Close(GpPen* pen) { GdipDeletePen(pen); }
};
using UniqueGpPen = UniqueAny<GpPen*, PenDeleter::Close>;

UniqueGpBrush SolidBrush(Argb colour) {
    UniqueGpBrush brush;
    GdipCreateSolidFill(colour, reinterpret_cast<GpSolidFill**>(brush.put()));
    return brush;
}
UniqueGpPen Pen(Argb colour, float width) {
    UniqueGpPen pen;
    GdipCreatePen1(colour, width, UnitPixel, pen.put());
    return pen;
}
}  // namespace

Canvas::Canvas(HDC dc) : dc_(dc) {
    StartGdiPlus();
    GdipCreateFromHDC(dc, graphics_.put());
    GdipSetSmoothingMode(graphics_.get(), SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(graphics_.get(), PixelOffsetModeHalf);
}

void Canvas::FillRoundRect(const RECT& rect, float radius, Argb colour) {
    UniqueGpPath path = RoundRectPath(rect, radius);
    UniqueGpBrush brush = SolidBrush(colour);
    GdipFillPath(graphics_.get(), brush.get(), path.get());
}

void Canvas::StrokeRoundRect(const RECT& rect, float radius, Argb colour, float width) {
    if (radius <= 0 && width <= 1.0f && (colour >> 24) == 255) {
        // Square thin frames in GDI stay on whole pixels whatever the GDI+ pixel model.
        GdipFlush(graphics_.get(), FlushIntentionSync);
        UniqueBrush brush(CreateSolidBrush(RGB((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)));
        FrameRect(dc_, &rect, brush.get());
        return;
    }
    // Stroke inside the rectangle so a 1-pixel line stays on whole pixels.
    RECT inner = rect;
    UniqueGpPath path;
    GdipCreatePath(FillModeAlternate, path.put());
    float inset = width / 2;
    float x = inner.left + inset, y = inner.top + inset;
    float w = inner.right - inner.left - width, h = inner.bottom - inner.top - width;
    float d = std::min({radius * 2, w, h});
    if (d <= 0.5f) {
        GdipAddPathRectangle(path.get(), x, y, w, h);
    } else {
        GdipAddPathArc(path.get(), x, y, d, d, 180, 90);
        GdipAddPathArc(path.get(), x + w - d, y, d, d, 270, 90);
        GdipAddPathArc(path.get(), x + w - d, y + h - d, d, d, 0, 90);
        GdipAddPathArc(path.get(), x, y + h - d, d, d, 90, 90);
        GdipClosePathFigure(path.get());
    }
    UniqueGpPen pen = Pen(colour, width);
    GdipDrawPath(graphics_.get(), pen.get(), path.get());
}

void Canvas::FillEllipse(const RECT& r, Argb colour) {
    UniqueGpBrush brush = SolidBrush(colour);
    GdipFillEllipseI(graphics_.get(), brush.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Canvas::StrokeEllipse(const RECT& r, Argb colour, float width) {
    UniqueGpPen pen = Pen(colour, width);
    float inset = width / 2;
    GdipDrawEllipse(graphics_.get(), pen.get(), r.left + inset, r.top + inset, r.right - r.left - width,
                    r.bottom - r.top - width);
}

void Canvas::Line(float x1, float y1, float x2, float y2, Argb colour, float width) {
    UniqueGpPen pen = Pen(colour, width);
    GdipSetPenStartCap(pen.get(), LineCapRound);
    GdipSetPenEndCap(pen.get(), LineCapRound);
    GdipDrawLine(graphics_.get(), pen.get(), x1, y1, x2, y2);
}

void Canvas::Polyline(const PointF* points, int count, Argb colour, float width) {
    UniqueGpPen pen = Pen(colour, width);
    GdipSetPenStartCap(pen.get(), LineCapRound);
    GdipSetPenEndCap(pen.get(), LineCapRound);
    GdipSetPenLineJoin(pen.get(), LineJoinRound);
    GdipDrawLines(graphics_.get(), pen.get(), points, count);
}

void Canvas::FillVerticalGradient(const RECT& r, Argb top, Argb bottom) {
    if (r.bottom <= r.top || r.right <= r.left) return;
    // One pixel of overlap at each end keeps GDI+ from wrapping the ramp's colours.
    GpPointF from{0.0f, static_cast<float>(r.top) - 1}, to{0.0f, static_cast<float>(r.bottom) + 1};
    GpLineGradient* gradient = nullptr;
    GdipCreateLineBrush(&from, &to, top, bottom, WrapModeTileFlipXY, &gradient);
    UniqueGpBrush brush(gradient);
    GdipFillRectangleI(graphics_.get(), brush.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Canvas::ClipRoundRect(const RECT& rect, float radius) {
    UniqueGpPath path = RoundRectPath(rect, radius);
    GdipSetClipPath(graphics_.get(), path.get(), CombineModeIntersect);
}

void DrawWideText(HDC dc, const std::wstring& text, RECT rect, HFONT font, COLORREF colour, UINT format) {
    if (text.empty()) return;
    SelectObjectScope selected(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
    SetTextColor(dc, old);
    SetBkMode(dc, oldMode);
}

void DrawGbkText(HDC dc, std::string_view gbk, RECT rect, HFONT font, COLORREF colour, UINT format) {
    DrawWideText(dc, GbkToWide(gbk), rect, font, colour, format);
}

}  // namespace lv::toolkit
