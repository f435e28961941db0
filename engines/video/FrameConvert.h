#pragma once
// Planar YUV 4:2:0 to 32-bit BGRA, scaled (nearest sample) in the same pass, so each
// decoded frame is read once and each shown pixel written once.
#include <cstdint>
#include <vector>

namespace lv::video {

struct PlanarFrame {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int yStride = 0;
    int chromaStride = 0;
    int width = 0;
    int height = 0;
};

enum class YuvMatrix { Bt601, Bt709 };

// Maps a source frame onto a destination rectangle of fixed size; reuse it while the
// sizes stay the same (it keeps the column tables and one row of scratch).
class FrameScaler {
public:
    void Configure(int sourceWidth, int sourceHeight, int destWidth, int destHeight, YuvMatrix matrix);
    bool Matches(int sourceWidth, int sourceHeight, int destWidth, int destHeight) const;
    // Writes destHeight rows of destWidth BGRA pixels, destStride bytes apart.
    void Convert(const PlanarFrame& frame, uint8_t* dest, int destStride) const;

private:
    void ConvertRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out) const;
    void ConvertRowDirect(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, uint8_t* out) const;

    int sourceWidth_ = 0, sourceHeight_ = 0, destWidth_ = 0, destHeight_ = 0;
    YuvMatrix matrix_ = YuvMatrix::Bt601;
    std::vector<int> lumaColumn_, sourceRow_;
    mutable std::vector<uint32_t> sourceRowBgra_;  // one source row, converted
};

// Same conversion for 32-bit RGB input (a decoder that offers nothing planar).
void ScaleBgra(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight,
               bool bottomUp, uint8_t* dest, int destStride, int destWidth, int destHeight);

}  // namespace lv::video
