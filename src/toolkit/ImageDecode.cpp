#include "toolkit/ImageDecode.h"

#include <cstring>

namespace lv::toolkit {
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

bool StreamImage::Load(std::string_view bytes) {
    Reset();
    if (bytes.empty()) return false;
    StartGdiPlus();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return false;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(memory);
    }
    // The stream owns the memory block from here on.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream_.put()))) {
        GlobalFree(memory);
        return false;
    }
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream_.get(), &bitmap) != Ok || !bitmap) {
        stream_.reset();
        return false;
    }
    image_.reset(bitmap);
    if (width() == 0 || height() == 0) {
        Reset();
        return false;
    }
    return true;
}

void StreamImage::Reset() {
    image_.reset();
    stream_.reset();
}

UINT StreamImage::width() const {
    UINT w = 0;
    if (image_) GdipGetImageWidth(image_.get(), &w);
    return w;
}

UINT StreamImage::height() const {
    UINT h = 0;
    if (image_) GdipGetImageHeight(image_.get(), &h);
    return h;
}

bool Dib::Create(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bits = nullptr;
    bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) bits = nullptr;
    width = bits ? w : 0;
    height = bits ? h : 0;
    return bits != nullptr;
}

bool RenderToDib(GpImage* image, int width, int height, Dib& out) {
    if (!image || width <= 0 || height <= 0 || !out.Create(width, height)) return false;
    std::memset(out.bits, 0, static_cast<size_t>(width) * height * 4);
    // GDI+ draws straight into the DIB's memory.
    GpBitmap* target = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(out.bits),
                                  &target) != Ok) {
        return false;
    }
    UniqueGpImage targetOwner(target);
    UniqueGpGraphics graphics;
    GdipGetImageGraphicsContext(target, graphics.put());
    GdipSetInterpolationMode(graphics.get(), InterpolationModeHighQualityBicubic);
    GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHalf);
    GdipSetCompositingMode(graphics.get(), CompositingModeSourceCopy);
    UINT sw = 0, sh = 0;
    GdipGetImageWidth(image, &sw);
    GdipGetImageHeight(image, &sh);
    // Clamped edges keep the borders from fading when scaling down.
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
    Status status = GdipDrawImageRectRectI(graphics.get(), image, 0, 0, width, height, 0, 0, static_cast<INT>(sw),
                                           static_cast<INT>(sh), UnitPixel, attributes, nullptr, nullptr);
    GdipDisposeImageAttributes(attributes);
    GdiFlush();
    return status == Ok;
}

void BlendDib(HDC dc, const Dib& dib, const RECT& dest, const RECT& source, BYTE opacity) {
    if (!dib || opacity == 0) return;
    UniqueDeleteDc memory(CreateCompatibleDC(dc));
    SelectObjectScope selected(memory.get(), dib.bitmap.get());
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    int oldMode = SetStretchBltMode(dc, HALFTONE);
    AlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory.get(), source.left,
               source.top, source.right - source.left, source.bottom - source.top, blend);
    SetStretchBltMode(dc, oldMode);
}

}  // namespace lv::toolkit
