#include "toolkit/ImageDecode.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

bool CopyFrame(GpImage* image, Dib& out) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    if (w == 0 || h == 0 || !out.Create(static_cast<int>(w), static_cast<int>(h))) return false;
    // Locking with a caller-owned buffer converts straight into the DIB.
    BitmapData data{};
    data.Width = w;
    data.Height = h;
    data.Stride = static_cast<INT>(w * 4);
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = out.bits;
    GpRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
    auto* bitmap = static_cast<GpBitmap*>(image);
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                           &data) != Ok) {
        return false;
    }
    GdipBitmapUnlockBits(bitmap, &data);
    return true;
}

namespace {
// Area average: every destination pixel is the mean of the source pixels it covers.
void Shrink(const Dib& source, Dib& out) {
    const auto* src = static_cast<const BYTE*>(source.bits);
    auto* dst = static_cast<BYTE*>(out.bits);
    std::vector<int> x0(static_cast<size_t>(out.width) + 1);
    for (int x = 0; x <= out.width; ++x) x0[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * source.width / out.width);
    std::vector<unsigned> sums(static_cast<size_t>(out.width) * 4);
    for (int y = 0; y < out.height; ++y) {
        int ya = static_cast<int>(static_cast<long long>(y) * source.height / out.height);
        int yb = std::max(ya + 1, static_cast<int>(static_cast<long long>(y + 1) * source.height / out.height));
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = ya; sy < yb; ++sy) {
            const BYTE* row = src + static_cast<size_t>(sy) * source.width * 4;
            for (int x = 0; x < out.width; ++x) {
                int xa = x0[static_cast<size_t>(x)], xb = std::max(xa + 1, x0[static_cast<size_t>(x) + 1]);
                unsigned* sum = &sums[static_cast<size_t>(x) * 4];
                for (int sx = xa; sx < xb; ++sx) {
                    const BYTE* p = row + static_cast<size_t>(sx) * 4;
                    sum[0] += p[0]; sum[1] += p[1]; sum[2] += p[2]; sum[3] += p[3];
                }
            }
        }
        BYTE* line = dst + static_cast<size_t>(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x) {
            int xa = x0[static_cast<size_t>(x)], xb = std::max(xa + 1, x0[static_cast<size_t>(x) + 1]);
            unsigned count = static_cast<unsigned>((xb - xa) * (yb - ya));
            const unsigned* sum = &sums[static_cast<size_t>(x) * 4];
            for (int c = 0; c < 4; ++c) line[x * 4 + c] = static_cast<BYTE>((sum[c] + count / 2) / count);
        }
    }
}

void Grow(const Dib& source, Dib& out) {
    const auto* src = static_cast<const BYTE*>(source.bits);
    auto* dst = static_cast<BYTE*>(out.bits);
    for (int y = 0; y < out.height; ++y) {
        double fy = std::clamp((y + 0.5) * source.height / out.height - 0.5, 0.0, source.height - 1.0);
        int y1 = static_cast<int>(fy), y2 = std::min(y1 + 1, source.height - 1);
        double ty = fy - y1;
        for (int x = 0; x < out.width; ++x) {
            double fx = std::clamp((x + 0.5) * source.width / out.width - 0.5, 0.0, source.width - 1.0);
            int x1 = static_cast<int>(fx), x2 = std::min(x1 + 1, source.width - 1);
            double tx = fx - x1;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return src[(static_cast<size_t>(py) * source.width + px) * 4 + c]; };
                double top = at(x1, y1) + (at(x2, y1) - at(x1, y1)) * tx;
                double bottom = at(x1, y2) + (at(x2, y2) - at(x1, y2)) * tx;
                dst[(static_cast<size_t>(y) * out.width + x) * 4 + c] = static_cast<BYTE>(top + (bottom - top) * ty + 0.5);
            }
        }
    }
}
}  // namespace

bool Resample(const Dib& source, int width, int height, Dib& out) {
    if (!source || width <= 0 || height <= 0 || !out.Create(width, height)) return false;
    if (width <= source.width && height <= source.height) Shrink(source, out);
    else Grow(source, out);
    return true;
}

bool RenderToDib(GpImage* image, int width, int height, Dib& out) {
    Dib full;
    if (!image || !CopyFrame(image, full)) return false;
    if (full.width == width && full.height == height) {
        out = std::move(full);
        return true;
    }
    return Resample(full, width, height, out);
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
