#include "picture/Dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Bitmap.h"

namespace lv::picture {

bool Dib::Create(int w, int h) {
    BITMAPINFO info = TopDownBitmapInfo(w, h);
    bits = nullptr;
    packed = false;
    bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) bits = nullptr;
    width = bits ? w : 0;
    height = bits ? h : 0;
    return bits != nullptr;
}

void Dib::PackOpaque() {
    if (!opaque || packed || !bits) return;
    BITMAPINFO info = TopDownBitmapInfo(width, height, 24);
    void* packedBits = nullptr;
    UniqueBitmap packedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &packedBits, nullptr, 0));
    if (!packedBitmap) return;  // keep the 32-bit one
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < height; ++y) {
        const BYTE* from = static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * width * 4;
        BYTE* to = static_cast<BYTE*>(packedBits) + y * stride;
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    bitmap = std::move(packedBitmap);
    bits = packedBits;
    packed = true;
}

void Dib::NoteOpacity() {
    opaque = bits != nullptr;
    const auto* p = static_cast<const DWORD*>(bits);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; opaque && i < n; ++i) opaque = (p[i] >> 24) == 255;
}

void ShrinkPixels(const BYTE* src, int width, int height, int stride, int channels, Dib& out) {
    auto* dst = static_cast<BYTE*>(out.bits);
    std::vector<int> x0(static_cast<size_t>(out.width) + 1);
    for (int x = 0; x <= out.width; ++x) {
        x0[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * width / out.width);
    }
    std::vector<unsigned> sums(static_cast<size_t>(out.width) * 4);
    for (int y = 0; y < out.height; ++y) {
        int ya = static_cast<int>(static_cast<long long>(y) * height / out.height);
        int yb = std::max(ya + 1, static_cast<int>(static_cast<long long>(y + 1) * height / out.height));
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = ya; sy < yb; ++sy) {
            const BYTE* p = src + static_cast<size_t>(sy) * stride;
            unsigned* sum = sums.data();
            for (int x = 0; x < out.width; ++x, sum += 4) {
                int span = std::max(1, x0[static_cast<size_t>(x) + 1] - x0[static_cast<size_t>(x)]);
                unsigned b = 0, g = 0, r = 0, a = 0;
                for (int i = 0; i < span; ++i, p += channels) {
                    b += p[0];
                    g += p[1];
                    r += p[2];
                    if (channels == 4) a += p[3];
                }
                sum[0] += b;
                sum[1] += g;
                sum[2] += r;
                sum[3] += a;
            }
        }
        BYTE* line = dst + static_cast<size_t>(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x) {
            int span = std::max(1, x0[static_cast<size_t>(x) + 1] - x0[static_cast<size_t>(x)]);
            unsigned count = static_cast<unsigned>(span * (yb - ya));
            const unsigned* sum = &sums[static_cast<size_t>(x) * 4];
            for (int c = 0; c < 3; ++c) line[x * 4 + c] = static_cast<BYTE>((sum[c] + count / 2) / count);
            line[x * 4 + 3] = channels == 4 ? static_cast<BYTE>((sum[3] + count / 2) / count) : 255;
        }
    }
}

namespace {
void Shrink(const Dib& source, Dib& out) {
    ShrinkPixels(static_cast<const BYTE*>(source.bits), source.width, source.height, source.width * 4, 4, out);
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
    out.opaque = source.opaque;
    return true;
}

bool CropCentre(const Dib& source, int width, int height, Dib& out) {
    if (!source || width > source.width || height > source.height || !out.Create(width, height)) return false;
    const int left = (source.width - width) / 2, top = (source.height - height) / 2;
    for (int y = 0; y < height; ++y) {
        const auto* from = static_cast<const DWORD*>(source.bits) + (top + y) * source.width + left;
        std::copy(from, from + width, static_cast<DWORD*>(out.bits) + y * width);
    }
    out.NoteOpacity();
    return true;
}

SIZE CoveringSize(long long width, long long height, int limitWidth, int limitHeight) {
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    const double scale = std::min(1.0, std::max(limitWidth / w, limitHeight / h));
    return SIZE{std::max(1L, static_cast<LONG>(std::lround(w * scale))),
                std::max(1L, static_cast<LONG>(std::lround(h * scale)))};
}

namespace {
// The source part of an unpacked DIB resampled to the destination's size: GDI's own
// stretching picks the nearest pixels, which a picture drawn larger or smaller than it
// is stored (a master for every scale) must not show.
bool ResampledPart(const Dib& dib, const RECT& source, int width, int height, Dib& out) {
    Dib part;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (sw <= 0 || sh <= 0 || !part.Create(sw, sh)) return false;
    for (int y = 0; y < sh; ++y) {
        const auto* from = static_cast<const DWORD*>(dib.bits) + static_cast<size_t>(source.top + y) * dib.width + source.left;
        std::copy(from, from + sw, static_cast<DWORD*>(part.bits) + static_cast<size_t>(y) * sw);
    }
    part.opaque = dib.opaque;
    return Resample(part, width, height, out);
}
}  // namespace

void BlendDib(HDC dc, const Dib& dib, const RECT& dest, const RECT& source, BYTE opacity) {
    if (!dib || opacity == 0) return;
    const int destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
    if (!dib.packed && (destWidth != source.right - source.left || destHeight != source.bottom - source.top)) {
        Dib resampled;
        if (ResampledPart(dib, source, destWidth, destHeight, resampled)) {
            return BlendDib(dc, resampled, dest, RECT{0, 0, destWidth, destHeight}, opacity);
        }
    }
    UniqueDeleteDc memory(CreateCompatibleDC(dc));
    SelectObjectScope selected(memory.get(), dib.bitmap.get());
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    if (dib.opaque && opacity == 255) {
        if (dw == sw && dh == sh) {
            BitBlt(dc, dest.left, dest.top, dw, dh, memory.get(), source.left, source.top, SRCCOPY);
        } else {
            // A packed picture drawn at another size (a preview after a change of scale):
            // GDI's own smoothing.
            int oldMode = SetStretchBltMode(dc, HALFTONE);
            POINT oldOrigin{};
            SetBrushOrgEx(dc, 0, 0, &oldOrigin);
            StretchBlt(dc, dest.left, dest.top, dw, dh, memory.get(), source.left, source.top, sw, sh, SRCCOPY);
            SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
            SetStretchBltMode(dc, oldMode);
        }
        return;
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, static_cast<BYTE>(dib.packed ? 0 : AC_SRC_ALPHA)};
    int oldMode = SetStretchBltMode(dc, HALFTONE);
    AlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory.get(), source.left,
               source.top, source.right - source.left, source.bottom - source.top, blend);
    SetStretchBltMode(dc, oldMode);
}

}  // namespace lv::picture
