/*
 * Paints a shadow picture into a layered window that is kept around a target window. AttachShadow
 * stores colour and size on the shadow window, places it through SyncShadow and then subclasses
 * the target, so later moves, resizes, DPI changes and showing or hiding lead back to SyncShadow.
 * That sizes the shadow and calls RedrawShadow, which paints a 32-bit DIB and hands it to
 * UpdateLayeredWindow. The stored size stays in 100 % pixels; scaling is applied to the window's
 * geometry and to the finished picture.
 */
#include "panel/Shadow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/GdiPlus.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "base/Window.h"
#include "picture/Dib.h"
#include "picture/MemoryImage.h"
#include "toolkit/Scale.h"

namespace lv {
namespace {
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

ShadowPicture g_five;
ShadowPicture g_ten;

// The property can outlive the shadow window it names, so the handle counts only while IsWindow
// confirms it. After a null result AttachShadow creates a new shadow and SyncShadow does nothing.
HWND ShadowOf(HWND window) {
    HWND shadow = static_cast<HWND>(GetPropA(window, kShadowProperty));
    return shadow && IsWindow(shadow) ? shadow : nullptr;
}

// A property that is not set reads as 0, the same as a stored 0, so colour 0 needs no special
// case.
uintptr_t PropertyValue(HWND window, const char* name) {
    return reinterpret_cast<uintptr_t>(GetPropA(window, name));
}

void SetPropertyValue(HWND window, const char* name, uintptr_t value) {
    SetPropA(window, name, reinterpret_cast<HANDLE>(value));
}

// The saved procedure goes back before its property is removed, because that property is the only
// record of it. A window without a shadow passes through unchanged.
void Detach(HWND window) {
    if (HWND shadow = ShadowOf(window)) {
        RemovePropA(shadow, kShadowColourProperty);
        RemovePropA(shadow, kShadowSizeProperty);
        DestroyWindow(shadow);
    }
    RemovePropA(window, kShadowProperty);
    if (auto previous = reinterpret_cast<LONG>(GetPropA(window, kShadowProcProperty))) {
        SetWindowLongA(window, GWL_WNDPROC, previous);
        RemovePropA(window, kShadowProcProperty);
    }
}

HWND CreateShadowWindow(HWND target) {
    if (!RegisterWindowClassOnce(kShadowClassName, DefWindowProcA, 0)) {
        LV_LOG_LAST_ERROR("RegisterClassEx %s", kShadowClassName);
        return nullptr;
    }
    // For a popup the parent argument names the owner: the shadow stays above the target in
    // z-order and is destroyed with it. It starts at 0 x 0 and gets its place and picture from
    // SyncShadow.
    HWND shadow = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, kShadowClassName, "",
                                  WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0, target, nullptr, ThisModule(),
                                  nullptr);
    if (!shadow) LV_LOG_LAST_ERROR("CreateWindowEx %s", kShadowClassName);
    return shadow;
}

// COLORREF keeps red in its low byte and ARGB keeps blue there, so the channels are moved one by
// one: alpha 20 with RGB(255, 0, 0) gives 0x14FF0000.
ARGB ToArgb(int alpha, COLORREF colour) {
    return (static_cast<ARGB>(alpha & 0xFF) << 24) | (static_cast<ARGB>(GetRValue(colour)) << 16) |
           (static_cast<ARGB>(GetGValue(colour)) << 8) | GetBValue(colour);
}

void AddRoundedRectangle(GpPath* path, float x, float y, float width, float height, int radius) {
    if (radius <= 0) {
        GdipAddPathRectangle(path, x, y, width, height);
        return;
    }
    // Arcs take the box of a whole ellipse, hence the diameter: radius 4 gives boxes of 8 x 8. The
    // four arcs run clockwise from the top left; GDI+ joins them with straight lines, and closing
    // the figure adds the left side.
    const float d = 2.0f * std::clamp(radius, 1, 100);
    GdipAddPathArc(path, x, y, d, d, 180, 90);
    GdipAddPathArc(path, x + width - d, y, d, d, 270, 90);
    GdipAddPathArc(path, x + width - d, y + height - d, d, d, 0, 90);
    GdipAddPathArc(path, x, y + height - d, d, d, 90, 90);
    GdipClosePathFigure(path);
}

// Draws one outline per pixel of the band, from the faint outer edge inwards. For size 5 the step
// is 20, so ring 1 has alpha 20 and ring 5, next to the target, has 100.
void DrawRings(GpGraphics* graphics, int width, int height, COLORREF colour, int size) {
    UniqueRegion inside(CreateRectRgn(size, size, width - size, height - size));
    // XOR with the initially unbounded clip leaves everything except the inner rectangle. The
    // shadow lies above its owner, so without this the rounded corners and smoothed edges could
    // draw over the target.
    GdipSetClipHrgn(graphics, inside.get(), CombineModeXor);
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GdipSetCompositingQuality(graphics, CompositingQualityAssumeLinear);
    const int step = ShadowRingStep(size);
    for (int i = 1; i <= size; ++i) {
        UniqueGpPen pen;
        GdipCreatePen1(ToArgb(step * i, colour), 1.0f, UnitPixel, pen.put());
        UniqueGpPath path;
        GdipCreatePath(FillModeAlternate, path.put());
        if (!pen || !path) continue;
        // Ring i runs from pixel i - 1 to width - i, the last column it may touch: at width 410,
        // ring 1 covers 0 to 409 and ring 5 covers 4 to 405.
        AddRoundedRectangle(path.get(), static_cast<float>(i - 1), static_cast<float>(i - 1),
                            static_cast<float>(width - 2 * i + 1), static_cast<float>(height - 2 * i + 1), 4);
        GdipDrawPath(graphics, pen.get(), path.get());
    }
    GdipResetClip(graphics);
}

// One piece of a nine-slice. A piece stretched down is drawn a row at a time, each
// row from its nearest source row: Wine's GDI+ drops the first row of a vertically
// stretched picture, which would leave a seam in the shadow.
void DrawPiece(GpGraphics* graphics, GpImage* image, GpImageAttributes* attributes, REAL dx, REAL dy, REAL dw,
               REAL dh, REAL sx, REAL sy, REAL sw, REAL sh) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (dh == sh) {
        GdipDrawImageRectRect(graphics, image, dx, dy, dw, dh, sx, sy, sw, sh, UnitPixel, attributes, nullptr,
                              nullptr);
        return;
    }
    const int rows = static_cast<int>(dh);
    for (int row = 0; row < rows; ++row) {
        // Sampling at the middle of the row keeps the source inside the piece: 10 source rows
        // drawn over 20 take row 0 for the first and row 9 (9.75 cut down) for the last.
        const REAL source = sy + static_cast<int>((row + 0.5f) * sh / dh);
        GdipDrawImageRectRect(graphics, image, dx, dy + row, dw, 1, sx, source, sw, 1, UnitPixel, attributes,
                              nullptr, nullptr);
    }
}

// Corners unscaled, edges stretched along their length only, the middle both ways.
void DrawNineSliced(GpGraphics* graphics, GpImage* image, int width, int height) {
    REAL iw = 0, ih = 0;
    GdipGetImageDimension(image, &iw, &ih);
    // The corner size follows from the picture's own dimensions: 20 when both exceed 80, 10 when
    // both exceed 50, otherwise 5. The same margin is used in source and target, which is what
    // leaves the corners unscaled.
    const REAL m = (iw > 80 && ih > 80) ? 20 : (iw > 50 && ih > 50) ? 10 : 5;
    const REAL sx[4] = {0, m, iw - m, iw};
    const REAL sy[4] = {0, m, ih - m, ih};
    const REAL dx[4] = {0, m, static_cast<REAL>(width) - m, static_cast<REAL>(width)};
    const REAL dy[4] = {0, m, static_cast<REAL>(height) - m, static_cast<REAL>(height)};
    // Rows and columns are copied whole: no blending with the neighbouring band pixels,
    // and a sample that falls just outside a piece reads the piece's own edge.
    GdipSetInterpolationMode(graphics, InterpolationModeNearestNeighbor);
    UniqueGpImageAttributes attributes;
    GdipCreateImageAttributes(attributes.put());
    if (attributes) GdipSetImageAttributesWrapMode(attributes.get(), WrapModeTileFlipXY, 0, FALSE);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            DrawPiece(graphics, image, attributes.get(), dx[column], dy[row], dx[column + 1] - dx[column],
                      dy[row + 1] - dy[row], sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]);
        }
    }
}

// Decodes on first use and reuses the handle afterwards. The handle still belongs to the picture's
// image, so callers must not dispose of it.
GpImage* BuiltInPicture(ShadowPicture& picture) {
    if (!picture.image) return nullptr;
    if (!picture.image->Handle() && !picture.image->LoadFromBytes(picture.pngBytes) && !picture.failureLogged) {
        picture.failureLogged = true;
        LV_LOG_ERROR("shadow: the built-in picture of %u bytes decodes to nothing",
                     static_cast<unsigned>(picture.pngBytes.size()));
    }
    return picture.image->Handle();
}

void PaintShadow(HWND shadow, GpGraphics* graphics, int width, int height) {
    const auto colour = static_cast<COLORREF>(PropertyValue(shadow, kShadowColourProperty));
    const auto size = static_cast<int>(PropertyValue(shadow, kShadowSizeProperty));
    GpImage* picture = nullptr;
    // The comparison works at every display scale because the property holds the unscaled size. If
    // the built-in picture is unavailable, nothing is drawn; rings serve only the other colours
    // and sizes.
    if (colour == 0 && size == 5) picture = BuiltInPicture(g_five);
    else if (colour == 0 && size == 10) picture = BuiltInPicture(g_ten);
    if (picture) DrawNineSliced(graphics, picture, width, height);
    else if (!(colour == 0 && (size == 5 || size == 10))) DrawRings(graphics, width, height, colour, size);
}

// Bits seen by GDI+ as premultiplied ARGB, which is what UpdateLayeredWindow takes with
// AC_SRC_ALPHA. A bottom-up DIB's rows run backwards.
void PaintIntoPixels(HWND shadow, void* bits, int width, int height, bool bottomUp) {
    const int stride = width * 4;
    // With a negative stride, GDI+ needs the address of the top row, which a bottom-up DIB stores
    // last: at 410 x 310 it starts 309 * 1640 bytes in.
    auto* firstRow = static_cast<BYTE*>(bits) + (bottomUp ? static_cast<size_t>(height - 1) * stride : 0);
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, bottomUp ? -stride : stride, PixelFormat32bppPARGB, firstRow, &bitmap);
    // The bitmap only borrows the pixels, so they must outlive it. The graphics object is declared
    // later and is therefore released before the image it draws on.
    UniqueGpImage image(bitmap);
    UniqueGpGraphics graphics;
    if (image) GdipGetImageGraphicsContext(image.get(), graphics.put());
    if (!graphics) {
        LV_LOG_ERROR("shadow: no GDI+ graphics for a %dx%d picture", width, height);
        return;
    }
    PaintShadow(shadow, graphics.get(), width, height);
}

// The shadow is designed at 100 %: at another scale it is drawn at its designed size and
// grown smoothly to the window's, so its corners keep their shape and its band its fall.
void PaintIntoDib(HWND shadow, void* bits, int width, int height, const toolkit::Scale& scale) {
    if (scale.designSize()) return PaintIntoPixels(shadow, bits, width, height, true);
    picture::Dib design, grown;
    // A tiny window may shrink to nothing at design size; the lower bound of 1 still gives a
    // picture to resample.
    if (!design.Create(std::max(1, scale.Design(width)), std::max(1, scale.Design(height)))) return;
    PaintIntoPixels(shadow, design.bits, design.width, design.height, false);
    if (!picture::Resample(design, width, height, grown)) return;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // The resampled rows run top-down and the target's bottom-up, so row 0 of a 310-row
        // picture lands in row 309.
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(height - 1 - y) * stride,
                    static_cast<const BYTE*>(grown.bits) + static_cast<size_t>(y) * stride, stride);
    }
}

}  // namespace

// The image pointers are kept, not copied images, so they must stay valid for as long as shadows
// are drawn.
void SetShadowPictures(ShadowPicture five, ShadowPicture ten) {
    g_five = std::move(five);
    g_ten = std::move(ten);
}

int ShadowRingStep(int size) {
    // Zero is caught before the division. Integer division keeps the innermost ring at 150 or
    // below, within a byte of alpha: size 8 gives 12 and ends at 96, size 9 gives 16 and ends at
    // 144.
    if (size <= 0) return 0;
    return size > 8 ? 150 / size : 100 / size;
}

int AttachShadow(HWND window, COLORREF colour, std::optional<int> size) {
    if (!IsWindow(window)) return 0;
    if (size && *size < 1) {
        Detach(window);
        return 0;
    }
    HWND shadow = ShadowOf(window);
    if (!shadow) {
        shadow = CreateShadowWindow(window);
        if (!shadow) return 0;
        SetPropA(window, kShadowProperty, shadow);
    }
    // Both properties must be set before SyncShadow, which reads the size for the geometry and
    // paints with both. A call without a size resets it to 5, even on a shadow attached with
    // another.
    SetPropertyValue(shadow, kShadowColourProperty, colour);
    SetPropertyValue(shadow, kShadowSizeProperty, static_cast<uintptr_t>(size.value_or(5)));
    SyncShadow(window);
    // Subclassing happens once. On a second attach the current procedure would be ShadowWindowProc
    // itself, and saving that as the previous one would make it call itself without end.
    if (!GetPropA(window, kShadowProcProperty)) {
        LONG previous = SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(ShadowWindowProc));
        SetPropA(window, kShadowProcProperty, reinterpret_cast<HANDLE>(previous));
    }
    return 1;
}

void SyncShadow(HWND window, std::optional<bool> visible) {
    HWND shadow = ShadowOf(window);
    if (!shadow) return;
    const bool show = visible.value_or(IsWindowVisible(window) != FALSE);
    if (!show || IsZoomed(window) || IsIconic(window)) {
        ShowWindow(shadow, SW_HIDE);
        return;
    }
    if (!IsWindowVisible(shadow)) ShowWindow(shadow, SW_SHOWNA);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w == 0 || h == 0) return;
    // With a scaled size of 5, a 400 x 300 target gets a 410 x 310 shadow placed 5 pixels up and
    // to the left.
    const int s = toolkit::Scale::Of(window).Px(static_cast<int>(PropertyValue(shadow, kShadowSizeProperty)));
    const int width = w + 2 * s;
    const int height = h + 2 * s;
    SetWindowPos(shadow, nullptr, rect.left - s, rect.top - s, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawShadow(window, width, height);
}

void RedrawShadow(HWND window, int width, int height) {
    HWND shadow = ShadowOf(window);
    if (!shadow) return;
    if (width == 0 || height == 0) {
        RECT rect{};
        GetWindowRect(shadow, &rect);
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        if (width == 0 || height == 0) return;
    }
    UniqueReleaseDc screen(shadow);
    UniqueDeleteDc memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, the row order PaintIntoDib expects.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !dib || !bits) {
        LV_LOG_LAST_ERROR("shadow bitmap %dx%d", width, height);
        return;
    }
    // Declared after the DC and the bitmap, so the bitmap is deselected before either is released.
    SelectObjectScope selected(memory.get(), dib.get());
    PaintIntoDib(shadow, bits, width, height, toolkit::Scale::Of(window));
    SIZE extent{width, height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The null position leaves the shadow where SyncShadow put it; only size and picture change
    // here.
    if (!UpdateLayeredWindow(shadow, screen.get(), nullptr, &extent, memory.get(), &origin, 0, &blend, ULW_ALPHA)) {
        LV_LOG_LAST_ERROR("UpdateLayeredWindow shadow %dx%d", width, height);
    }
}

LRESULT CALLBACK ShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kShadowProcProperty));
    // The window's own procedure runs first, so SyncShadow sees the state after its handling, such
    // as a resize made in answer to WM_DPICHANGED.
    const LRESULT result = previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                                    : DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_DPICHANGED: SyncShadow(window); break;
    // WM_SHOWWINDOW arrives before the visibility changes, so the new state is taken from wParam
    // and not from IsWindowVisible.
    case WM_SHOWWINDOW: SyncShadow(window, wParam != 0); break;
    }
    return result;
}

}  // namespace lv
