#pragma once
// Drawing shared by the controls: the toolkit's colours, double-buffered painting, the
// parent's ground behind a control, antialiased shapes through GDI+ and text in UTF-16.
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <string_view>

#include "base/GdiPlus.h"
#include "base/Handles.h"
#include "toolkit/Control.h"

namespace lv::toolkit {

namespace theme {
constexpr COLORREF kSurface = RGB(246, 247, 249);
constexpr COLORREF kCard = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(31, 35, 40);
constexpr COLORREF kMutedText = RGB(107, 114, 128);
constexpr COLORREF kBorder = RGB(218, 222, 228);
constexpr COLORREF kHover = RGB(237, 241, 247);
constexpr COLORREF kAccent = RGB(37, 99, 235);
constexpr COLORREF kAccentText = RGB(255, 255, 255);
constexpr COLORREF kTrack = RGB(214, 219, 226);
}  // namespace theme

constexpr Argb ToArgb(COLORREF c, unsigned alpha = 255) {
    return MakeArgb(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}
constexpr COLORREF ToColorref(Argb c) { return RGB((c >> 16) & 255, (c >> 8) & 255, c & 255); }
COLORREF Mix(COLORREF a, COLORREF b, double t);

// Paints into a memory bitmap of the client size and copies it to the window at the end.
class BufferedPaint {
public:
    explicit BufferedPaint(HWND window);
    ~BufferedPaint();
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;
    HDC dc() const { return memory_.get(); }
    const RECT& client() const { return client_; }
    const RECT& dirty() const { return paint_.dirty(); }

private:
    PaintScope paint_;
    RECT client_{};
    UniqueDeleteDc memory_;
    UniqueBitmap bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
};

// Marks a window as a toolkit surface: its children draw their ground by asking it
// with WM_PRINTCLIENT.
void MarkSurface(HWND window);
// Marks a control that draws its parent's ground, so a surface that changes its look
// repaints it; InvalidateGroundUsers repaints every such descendant.
void MarkGroundUser(HWND window);
void InvalidateGroundUsers(HWND surface);
// Fills the child's client area with what its parent shows behind it.
void PaintParentBackground(HWND child, HDC dc);
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// Antialiased drawing on a DC.
class Canvas {
public:
    explicit Canvas(HDC dc);
    Gdiplus::GpGraphics* get() const { return graphics_.get(); }
    void FillRoundRect(const RECT& rect, float radius, Argb colour);
    void StrokeRoundRect(const RECT& rect, float radius, Argb colour, float width);
    void FillEllipse(const RECT& rect, Argb colour);
    void StrokeEllipse(const RECT& rect, Argb colour, float width);
    void Line(float x1, float y1, float x2, float y2, Argb colour, float width);
    void Polyline(const Gdiplus::PointF* points, int count, Argb colour, float width);
    void FillVerticalGradient(const RECT& rect, Argb top, Argb bottom);
    // Clips later drawing to a rounded rectangle.
    void ClipRoundRect(const RECT& rect, float radius);

private:
    HDC dc_;
    UniqueGpGraphics graphics_;
};

UniqueGpPath RoundRectPath(const RECT& rect, float radius);

// Draws GBK text with DrawTextW; format is DT_* flags.
void DrawGbkText(HDC dc, std::string_view gbk, RECT rect, HFONT font, COLORREF colour, UINT format);
void DrawWideText(HDC dc, const std::wstring& text, RECT rect, HFONT font, COLORREF colour, UINT format);

}  // namespace lv::toolkit
