/*
 * Turns JPEG bytes into a DIB that just covers a limit box, reducing in two stages. The header is
 * read first, and its size decides whether to decode at all and which DCT scale the decoder
 * applies. ShrinkPixels then takes the scaled pixels down to the exact size, and the output DIB is
 * created only once decoding has succeeded.
 */
#include "picture/JpegDecode.h"

#include <turbojpeg.h>

#include <vector>

#include "base/Handles.h"

namespace lv::picture {
namespace {

void CloseDecompressor(tjhandle handle) { tjDestroy(handle); }
using UniqueDecompressor = UniqueAny<tjhandle, CloseDecompressor>;

// Factors come largest first; the last one that still covers wins.
tjscalingfactor SmallestCoveringScale(int width, int height, SIZE wanted) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        // Compares the fractions by cross-multiplying, without rounding. A 4000x3000 picture
        // wanted at 600x450 takes 1/4 (1000x750), as 1/8 gives 500x375 and no longer covers.
        if (TJSCALED(width, f) >= wanted.cx && TJSCALED(height, f) >= wanted.cy &&
            f.num * best.denom < best.num * f.denom) {
            best = f;
        }
    }
    return best;
}

}  // namespace

bool DecodeJpegCovering(std::string_view bytes, SIZE limit, Dib& out) {
    UniqueDecompressor decompressor(tjInitDecompress());
    if (!decompressor || bytes.empty()) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // The product is taken in 64 bits, since two large int sides could overflow. 8000x4000
    // (32,000,000) is within the limit, 8000x5000 is not.
    if (tjDecompressHeader3(decompressor.get(), data, size, &width, &height, &subsampling, &colourspace) != 0 ||
        width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxJpegPixels) {
        return false;
    }
    const SIZE wanted = CoveringSize(width, height, limit.cx, limit.cy);
    const tjscalingfactor scale = SmallestCoveringScale(width, height, wanted);
    const int scaledWidth = TJSCALED(width, scale), scaledHeight = TJSCALED(height, scale);
    std::vector<BYTE> pixels(static_cast<size_t>(scaledWidth) * scaledHeight * 3);
    // Stopping on warnings is what turns truncated data into a failure. Rows are packed without
    // padding, so the same pitch must go to ShrinkPixels.
    if (tjDecompress2(decompressor.get(), data, size, pixels.data(), scaledWidth, scaledWidth * 3, scaledHeight,
                      TJPF_BGR, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS | TJFLAG_FASTUPSAMPLE | TJFLAG_FASTDCT) != 0) {
        return false;
    }
    if (!out.Create(wanted.cx, wanted.cy)) return false;
    ShrinkPixels(pixels.data(), scaledWidth, scaledHeight, scaledWidth * 3, 3, out);
    out.opaque = true;
    return true;
}

}  // namespace lv::picture
