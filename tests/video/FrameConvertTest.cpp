// The engine's colour conversion and scaling on frames with known colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FrameConvert.h"

using namespace lv::video;

namespace {

struct Colour { uint8_t y, u, v; int r, g, b; };
// Limited-range BT.601 values of four colours (and what they must come back as).
const Colour kBt601Bars[] = {
    {235, 128, 128, 255, 255, 255},  // white
    {81, 90, 240, 255, 0, 0},        // red
    {145, 54, 34, 0, 255, 0},        // green
    {41, 240, 110, 0, 0, 255},       // blue
};

// A planar frame of four vertical bars, with padded strides like a decoder's.
struct BarFrame {
    BarFrame(int width, int height) : width(width), height(height) {
        // Rounds up to a multiple of 4: a width of 322 gives a stride of 324, and its 161 chroma
        // samples give 164. Code that takes the width for the stride would skew the picture.
        yStride = (width + 3) & ~3;
        chromaStride = ((width + 1) / 2 + 3) & ~3;
        int chromaHeight = (height + 1) / 2;
        // One buffer holds the Y plane, then U, then V; the chroma planes have half the width and
        // height, rounded up so that odd sizes keep their last column and row.
        bytes.assign(static_cast<size_t>(yStride) * height + 2 * static_cast<size_t>(chromaStride) * chromaHeight, 0);
        uint8_t* y = bytes.data();
        uint8_t* u = y + static_cast<size_t>(yStride) * height;
        uint8_t* v = u + static_cast<size_t>(chromaStride) * chromaHeight;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) y[row * yStride + x] = kBt601Bars[x * 4 / width].y;
        for (int row = 0; row < chromaHeight; ++row)
            for (int x = 0; x < (width + 1) / 2; ++x) {
                // Each chroma sample takes the bar of the left pixel of its pair. At width 322,
                // sample 40 covers pixels 80 and 81 and is white, though the luma of pixel 81 is
                // already red, so colours are exact only away from bar edges.
                const Colour& c = kBt601Bars[std::min(3, x * 2 * 4 / width)];
                u[row * chromaStride + x] = c.u;
                v[row * chromaStride + x] = c.v;
            }
        // The frame points into bytes, so it is valid only while this object lives and its vector
        // is not resized; a copied BarFrame would still point at the first one's buffer.
        frame = PlanarFrame{y, u, v, yStride, chromaStride, width, height};
    }
    int width, height, yStride, chromaStride;
    std::vector<uint8_t> bytes;
    PlanarFrame frame;
};

struct ScaleCase { int sourceWidth, sourceHeight, destWidth, destHeight; };

class FrameScalerTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FrameScalerTest, BarsKeepTheirColoursAndPlaces) {
    const ScaleCase& c = GetParam();
    BarFrame bars(c.sourceWidth, c.sourceHeight);
    FrameScaler scaler;
    scaler.Configure(c.sourceWidth, c.sourceHeight, c.destWidth, c.destHeight, YuvMatrix::Bt601);
    // One spare row each side shows a write out of bounds.
    std::vector<uint8_t> out(static_cast<size_t>(c.destWidth) * 4 * (c.destHeight + 2), 0xAB);
    // Skips the leading guard row; the picture has no padding, so its stride is exactly the width
    // times 4.
    scaler.Convert(bars.frame, out.data() + c.destWidth * 4, c.destWidth * 4);
    // Walks the first guard row forwards and the last one backwards in the same loop.
    for (int i = 0; i < c.destWidth * 4; ++i) {
        ASSERT_EQ(out[i], 0xAB) << "wrote before the picture";
        ASSERT_EQ(out[out.size() - 1 - i], 0xAB) << "wrote past the picture";
    }
    for (int bar = 0; bar < 4; ++bar) {
        // The middle of each bar, clear of blending at the edges: for a width of 1280 that is 160,
        // 480, 800 and 1120, and for 17 it is 2, 6, 10 and 14.
        int x = (2 * bar + 1) * c.destWidth / 8;
        // The first and last rows are included because a scaler's filter runs out of source rows
        // there.
        for (int y : {0, c.destHeight / 2, c.destHeight - 1}) {
            const uint8_t* p = out.data() + c.destWidth * 4 + (static_cast<size_t>(y) * c.destWidth + x) * 4;
            const Colour& want = kBt601Bars[bar];
            // Output bytes run blue, green, red, alpha. Colours may be off by 6 for rounding in
            // conversion and scaling, but alpha must be exact.
            EXPECT_NEAR(p[2], want.r, 6) << "red of bar " << bar << " at " << x << "," << y;
            EXPECT_NEAR(p[1], want.g, 6) << "green of bar " << bar;
            EXPECT_NEAR(p[0], want.b, 6) << "blue of bar " << bar;
            EXPECT_EQ(p[3], 255);
        }
    }
}

// Covers equal size, shrinking and enlarging, plus sizes such as 322 to 999 that have padded
// source strides and no whole-number ratio.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameScalerTest,
                         ::testing::Values(ScaleCase{320, 240, 320, 240}, ScaleCase{1920, 1080, 1280, 720},
                                           ScaleCase{320, 240, 1280, 960}, ScaleCase{322, 182, 999, 555},
                                           ScaleCase{64, 36, 17, 9}, ScaleCase{1280, 720, 1920, 1080}));

TEST(FrameScaler, TheTwoMatricesDecodeChromaDifferently) {
    // The same bytes decode differently under the two matrices: red's chroma differs.
    BarFrame bars(64, 16);
    FrameScaler bt601, bt709;
    bt601.Configure(64, 16, 64, 16, YuvMatrix::Bt601);
    bt709.Configure(64, 16, 64, 16, YuvMatrix::Bt709);
    std::vector<uint8_t> a(64 * 16 * 4), b(64 * 16 * 4);
    bt601.Convert(bars.frame, a.data(), 64 * 4);
    bt709.Convert(bars.frame, b.data(), 64 * 4);
    // Pixel 24 of the top row is the middle of the red bar, which spans 16 to 31 at this width.
    const uint8_t* redA = a.data() + 24 * 4;
    const uint8_t* redB = b.data() + 24 * 4;
    // Red itself is left out because it clips to 255 under both matrices. By the standard
    // limited-range formulas green is 0 under BT.601 but about 24 under BT.709, which alone passes
    // the threshold of 20.
    EXPECT_GT(std::abs(redA[1] - redB[1]) + std::abs(redA[0] - redB[0]), 20);
}

TEST(ScaleBgra, FlipsBottomUpRowsAndSetsAlpha) {
    // 2x2 bottom-up: the first stored row is the bottom of the picture.
    uint32_t source[4] = {0x000000FF, 0x000000FF, 0x0000FF00, 0x0000FF00};
    uint32_t out[16] = {};
    // Read as little-endian BGRA, the first stored row is blue and the second green, both with
    // alpha 0. Flipped and doubled to 4x4, the top left pixel must be green and the bottom right
    // blue, each with alpha 255.
    ScaleBgra(reinterpret_cast<uint8_t*>(source), 8, 2, 2, true, reinterpret_cast<uint8_t*>(out), 16, 4, 4);
    EXPECT_EQ(out[0], 0xFF00FF00u);
    EXPECT_EQ(out[15], 0xFF0000FFu);
}

}  // namespace
