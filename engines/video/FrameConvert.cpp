/*
 * Turns planar YUV or 32-bit RGB pictures into opaque BGRA at the size they are shown, picking the
 * nearest source pixel. Configure must come first: it works out which source column and row each
 * destination pixel reads, and Convert then only follows those tables. Convert goes row by row
 * through ConvertRow to ConvertRowDirect, which handles eight pixels at a time with SSE2 and the
 * rest one by one, both with the same integer arithmetic. ScaleBgra stands apart, keeps no state
 * and builds its column table on each call.
 */
#include "FrameConvert.h"

#include <emmintrin.h>

#include <cstring>

namespace lv::video {
namespace {

// Limited-range coefficients in 1/64 units; luma gain 1.164.
struct Coefficients {
    // 16-bit because they are multiplied in 16-bit lanes. Both green factors are stored positive
    // and subtracted.
    int16_t luma, vToR, uToG, vToG, uToB;
};
// The luma gain is 1.164 * 64 = 74.5, rounded to 75. White at Y = 235 gives 219 * 75 = 16425, and
// 16425 >> 6 = 256, clipped to 255; black at Y = 16 gives 0.
constexpr Coefficients kBt601{75, 102, 25, 52, 129};
constexpr Coefficients kBt709{75, 115, 14, 34, 135};

// Eight pixels: y holds 8 luma bytes, u and v 8 chroma bytes (already one per pixel).
inline void ConvertEight(__m128i y8, __m128i u8, __m128i v8, const Coefficients& c, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i y = _mm_sub_epi16(_mm_unpacklo_epi8(y8, zero), _mm_set1_epi16(16));
    __m128i u = _mm_sub_epi16(_mm_unpacklo_epi8(u8, zero), _mm_set1_epi16(128));
    __m128i v = _mm_sub_epi16(_mm_unpacklo_epi8(v8, zero), _mm_set1_epi16(128));
    // The low 16 bits hold the whole product: luma reaches at most 239 * 75 = 17925, and the
    // largest chroma product is 128 * 135 = 17280 in size. Larger coefficients could wrap here,
    // before the saturating adds can help.
    y = _mm_mullo_epi16(y, _mm_set1_epi16(c.luma));
    // Saturating adds: overflow only happens where the result is clipped anyway.
    __m128i r = _mm_adds_epi16(y, _mm_mullo_epi16(v, _mm_set1_epi16(c.vToR)));
    __m128i g = _mm_subs_epi16(_mm_subs_epi16(y, _mm_mullo_epi16(u, _mm_set1_epi16(c.uToG))),
                               _mm_mullo_epi16(v, _mm_set1_epi16(c.vToG)));
    // Blue can really saturate: with BT.601, 17925 + 127 * 129 = 34308 is held at 32767, and 32767
    // >> 6 = 511 still packs to 255.
    __m128i b = _mm_adds_epi16(y, _mm_mullo_epi16(u, _mm_set1_epi16(c.uToB)));
    r = _mm_srai_epi16(r, 6);
    g = _mm_srai_epi16(g, 6);
    b = _mm_srai_epi16(b, 6);
    // Packing with unsigned saturation does the clipping to 0..255, as Clip does in the scalar
    // path.
    __m128i r8 = _mm_packus_epi16(r, r);
    __m128i g8 = _mm_packus_epi16(g, g);
    __m128i b8 = _mm_packus_epi16(b, b);
    // Interleaving bytes gives B G pairs and R 255 pairs; interleaving those as 16-bit units gives
    // B G R 255 per pixel, four pixels to each 16-byte store.
    __m128i bg = _mm_unpacklo_epi8(b8, g8);
    __m128i ra = _mm_unpacklo_epi8(r8, _mm_set1_epi8(static_cast<char>(0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg, ra));
}

inline uint8_t Clip(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Must keep the same arithmetic as ConvertEight, or the last columns of a row would differ in
// colour from the rest.
inline void ConvertOne(int y, int u, int v, const Coefficients& c, uint8_t* out) {
    int luma = (y - 16) * c.luma;
    u -= 128;
    v -= 128;
    out[0] = Clip((luma + c.uToB * u) >> 6);
    out[1] = Clip((luma - c.uToG * u - c.vToG * v) >> 6);
    out[2] = Clip((luma + c.vToR * v) >> 6);
    out[3] = 255;
}

}  // namespace

// Sizes must not be negative. A destination size of zero leaves its table empty, and the division
// by it is never reached.
void FrameScaler::Configure(int sourceWidth, int sourceHeight, int destWidth, int destHeight, YuvMatrix matrix) {
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    destWidth_ = destWidth;
    destHeight_ = destHeight;
    matrix_ = matrix;
    lumaColumn_.resize(destWidth);
    for (int x = 0; x < destWidth; ++x) {
        // Adding half the source width samples near the middle of each destination pixel: 2
        // columns shown on 4 give 0, 0, 1, 1, and 1920 on 960 give 1, 3, 5 up to 1919. The 64-bit
        // product keeps large sizes from overflowing.
        int source = static_cast<int>((static_cast<int64_t>(x) * sourceWidth + sourceWidth / 2) / destWidth);
        if (source >= sourceWidth) source = sourceWidth - 1;
        lumaColumn_[x] = source;
    }
    sourceRow_.resize(destHeight);
    for (int y = 0; y < destHeight; ++y) {
        int source = static_cast<int>((static_cast<int64_t>(y) * sourceHeight + sourceHeight / 2) / destHeight);
        sourceRow_[y] = source >= sourceHeight ? sourceHeight - 1 : source;
    }
    sourceRowBgra_.assign(static_cast<size_t>(sourceWidth), 0);
}

// Compares the four sizes only; the matrix is not part of the answer.
bool FrameScaler::Matches(int sourceWidth, int sourceHeight, int destWidth, int destHeight) const {
    return sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && destWidth == destWidth_ &&
           destHeight == destHeight_;
}

void FrameScaler::ConvertRowDirect(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                   uint8_t* out) const {
    const Coefficients& c = matrix_ == YuvMatrix::Bt709 ? kBt709 : kBt601;
    int x = 0;
    // Eight pixels a step, each chroma sample doubled across its two columns.
    for (; x + 8 <= width; x += 8) {
        __m128i y8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x));
        // Exactly four chroma bytes are read for eight luma bytes, through memcpy because the
        // address may be unaligned. An eight-byte load could run past the end of the plane.
        int32_t uWord, vWord;
        std::memcpy(&uWord, u + x / 2, 4);
        std::memcpy(&vWord, v + x / 2, 4);
        __m128i u4 = _mm_cvtsi32_si128(uWord);
        __m128i v4 = _mm_cvtsi32_si128(vWord);
        ConvertEight(y8, _mm_unpacklo_epi8(u4, u4), _mm_unpacklo_epi8(v4, v4), c, out + x * 4);
    }
    // A width of 1366 leaves 6 pixels after 170 steps. For an odd width the last pixel uses chroma
    // sample width / 2, so the chroma row must hold (width + 1) / 2 samples.
    for (; x < width; ++x) ConvertOne(y[x], u[x / 2], v[x / 2], c, out + x * 4);
}

void FrameScaler::ConvertRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out) const {
    if (destWidth_ == sourceWidth_) {
        ConvertRowDirect(y, u, v, destWidth_, out);
        return;
    }
    // Convert the source row once at its own width, then pick whole pixels: one
    // vector pass plus one 32-bit load per shown pixel, whichever way it scales.
    uint32_t* row = sourceRowBgra_.data();
    ConvertRowDirect(y, u, v, sourceWidth_, reinterpret_cast<uint8_t*>(row));
    auto* pixels = reinterpret_cast<uint32_t*>(out);
    const int* column = lumaColumn_.data();
    for (int i = 0; i < destWidth_; ++i) pixels[i] = row[column[i]];
}

// The frame must have the source size given to Configure; its own width and height are not looked
// at here.
void FrameScaler::Convert(const PlanarFrame& frame, uint8_t* dest, int destStride) const {
    int previousSource = -1;
    for (int row = 0; row < destHeight_; ++row) {
        uint8_t* out = dest + static_cast<size_t>(row) * destStride;
        int source = sourceRow_[row];
        // Source rows never decrease down the table, so equal ones are neighbours. Starting from
        // -1 keeps the first row from copying what lies above dest.
        if (source == previousSource) {
            // Enlarging: the row above came from the same source row.
            std::memcpy(out, out - destStride, static_cast<size_t>(destWidth_) * 4);
            continue;
        }
        previousSource = source;
        // Two luma rows share one chroma row: rows 6 and 7 both read chroma row 3.
        ConvertRow(frame.y + static_cast<size_t>(source) * frame.yStride,
                   frame.u + static_cast<size_t>(source / 2) * frame.chromaStride,
                   frame.v + static_cast<size_t>(source / 2) * frame.chromaStride, out);
    }
}

void ScaleBgra(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight, bool bottomUp,
               uint8_t* dest, int destStride, int destWidth, int destHeight) {
    std::vector<int> column(destWidth);
    for (int x = 0; x < destWidth; ++x) {
        int s = static_cast<int>((static_cast<int64_t>(x) * sourceWidth + sourceWidth / 2) / destWidth);
        column[x] = s >= sourceWidth ? sourceWidth - 1 : s;
    }
    for (int row = 0; row < destHeight; ++row) {
        int s = static_cast<int>((static_cast<int64_t>(row) * sourceHeight + sourceHeight / 2) / destHeight);
        if (s >= sourceHeight) s = sourceHeight - 1;
        // In a bottom-up picture the top row is stored last: of 1080 rows, shown row 0 is stored
        // row 1079.
        if (bottomUp) s = sourceHeight - 1 - s;
        const uint32_t* in = reinterpret_cast<const uint32_t*>(source + static_cast<size_t>(s) * sourceStride);
        uint32_t* out = reinterpret_cast<uint32_t*>(dest + static_cast<size_t>(row) * destStride);
        // The fourth byte of the input is overwritten with 255, whatever the decoder left there.
        for (int x = 0; x < destWidth; ++x) out[x] = in[column[x]] | 0xFF000000u;
    }
}

}  // namespace lv::video
