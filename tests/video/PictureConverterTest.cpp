// The engine's one conversion: every planar layout a decoder gives (8 and 10 bits, 4:2:0,
// 4:2:2, 4:4:4, bottom-up RGB from DirectShow) comes out as the right colours in the right
// places, filling or fitting the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include "PictureConverter.h"

using namespace lv::video;

namespace {

struct Colour { int r, g, b; };
const Colour kBars[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Limited-range YUV of an RGB colour in the given matrix (kr, kb).
void ToYuv(const Colour& c, double kr, double kb, int* y, int* u, int* v) {
    double kg = 1 - kr - kb;
    double luma = kr * c.r + kg * c.g + kb * c.b;
    *y = static_cast<int>(16 + luma * 219 / 255 + 0.5);
    *u = static_cast<int>(128 + (c.b - luma) / (2 * (1 - kb)) * 224 / 255 + 0.5);
    *v = static_cast<int>(128 + (c.r - luma) / (2 * (1 - kr)) * 224 / 255 + 0.5);
}

// A frame of four vertical bars in a YUV layout, written sample by sample.
struct BarFrame {
    AVFrame* frame = av_frame_alloc();
    BarFrame(AVPixelFormat format, int width, int height, AVColorSpace colorspace) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        frame->colorspace = colorspace;
        EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
        // Frames that name no matrix are BT.709 from 720 rows up.
        bool bt709 = colorspace == AVCOL_SPC_BT709 || (colorspace == AVCOL_SPC_UNSPECIFIED && height >= 720);
        double kr = bt709 ? 0.2126 : 0.299;
        double kb = bt709 ? 0.0722 : 0.114;
        int shift = d->comp[0].depth - 8;
        for (int plane = 0; plane < 3; ++plane) {
            int planeWidth = plane ? AV_CEIL_RSHIFT(width, d->log2_chroma_w) : width;
            int planeHeight = plane ? AV_CEIL_RSHIFT(height, d->log2_chroma_h) : height;
            for (int row = 0; row < planeHeight; ++row) {
                for (int column = 0; column < planeWidth; ++column) {
                    int x = plane ? column << d->log2_chroma_w : column;
                    int y, u, v;
                    ToYuv(kBars[x * 4 / width], kr, kb, &y, &u, &v);
                    int value = (plane == 0 ? y : plane == 1 ? u : v) << shift;
                    uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
                    if (shift) reinterpret_cast<uint16_t*>(line)[column] = static_cast<uint16_t>(value);
                    else line[column] = static_cast<uint8_t>(value);
                }
            }
        }
    }
    ~BarFrame() { av_frame_free(&frame); }
    SourcePicture Source() const { return SourceOf(frame); }
};

Colour PixelAt(const Picture& picture, int x, int y) {
    const uint8_t* p = picture.pixels.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
    return {p[2], p[1], p[0]};
}

bool Near(const Colour& a, const Colour& b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct LayoutCase { AVPixelFormat format; AVColorSpace colorspace; int width, height; };

class PictureLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutTest, BarsKeepTheirColoursAndPlaces) {
    const LayoutCase& c = GetParam();
    BarFrame bars(c.format, c.width, c.height, c.colorspace);
    PictureConverter converter;
    Picture picture;
    for (SIZE client : {SIZE{c.width, c.height}, SIZE{c.width / 2, c.height / 2}, SIZE{c.width * 2, c.height * 2}}) {
        ASSERT_TRUE(converter.Convert(bars.Source(), client, Scaling::Fit, &picture));
        ASSERT_EQ(picture.width, client.cx);
        ASSERT_EQ(picture.height, client.cy);
        for (int bar = 0; bar < 4; ++bar) {
            int x = (2 * bar + 1) * client.cx / 8;
            Colour seen = PixelAt(picture, x, client.cy / 2);
            EXPECT_TRUE(Near(seen, kBars[bar])) << av_get_pix_fmt_name(c.format) << " bar " << bar << " at "
                                                << client.cx << "x" << client.cy << ": " << seen.r << "," << seen.g
                                                << "," << seen.b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PictureLayoutTest,
    ::testing::Values(LayoutCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, 320, 240},
                      LayoutCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, 1280, 720},
                      LayoutCase{AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, 1280, 720},  // HD: BT.709
                      LayoutCase{AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT709, 640, 360},
                      LayoutCase{AV_PIX_FMT_YUV422P, AVCOL_SPC_BT470BG, 320, 240},
                      LayoutCase{AV_PIX_FMT_YUV422P10LE, AVCOL_SPC_BT709, 640, 360},
                      LayoutCase{AV_PIX_FMT_YUV444P, AVCOL_SPC_BT470BG, 320, 240},
                      LayoutCase{AV_PIX_FMT_YUV444P10LE, AVCOL_SPC_BT709, 640, 360}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        std::string name = av_get_pix_fmt_name(info.param.format);
        return name + "_" + std::to_string(info.param.height) + "_" + std::to_string(info.index);
    });

TEST(PictureConverter, BottomUpRgbComesOutTopDown) {
    // Two rows of 32-bit RGB as DirectShow stores them, the bottom row first: red under blue.
    std::vector<uint32_t> rows = {0x00FF0000, 0x00FF0000, 0x000000FF, 0x000000FF};
    SourcePicture source;
    source.format = AV_PIX_FMT_BGR0;
    source.width = 2;
    source.height = 2;
    source.planes[0] = reinterpret_cast<const uint8_t*>(rows.data() + 2);
    source.strides[0] = -8;
    PictureConverter converter;
    Picture picture;
    ASSERT_TRUE(converter.Convert(source, SIZE{2, 2}, Scaling::Fit, &picture));
    EXPECT_TRUE(Near(PixelAt(picture, 0, 0), {0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(picture, 1, 1), {255, 0, 0}));
    EXPECT_EQ(picture.pixels[3], 255) << "opaque";
}

struct PlaceCase { const char* name; int width, height; Scaling scaling; RECT source, dest; };

class PlacementTest : public ::testing::TestWithParam<PlaceCase> {};

// A 16:10 screen of 1280 x 800.
TEST_P(PlacementTest, CoversOrFitsKeepingTheShape) {
    const PlaceCase& c = GetParam();
    Placement placement = PlacePicture(c.width, c.height, AVRational{1, 1}, 1280, 800, c.scaling, 2, 2);
    EXPECT_EQ(placement.source.left, c.source.left) << c.name;
    EXPECT_EQ(placement.source.top, c.source.top) << c.name;
    EXPECT_EQ(placement.source.right, c.source.right) << c.name;
    EXPECT_EQ(placement.source.bottom, c.source.bottom) << c.name;
    EXPECT_EQ(placement.dest.left, c.dest.left) << c.name;
    EXPECT_EQ(placement.dest.top, c.dest.top) << c.name;
    EXPECT_EQ(placement.dest.right, c.dest.right) << c.name;
    EXPECT_EQ(placement.dest.bottom, c.dest.bottom) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlacementTest,
    ::testing::Values(
        // 4:3 fills by cropping rows evenly at top and bottom: 640 x 400 of 640 x 480.
        PlaceCase{"fill_4_3", 640, 480, Scaling::Fill, {0, 40, 640, 440}, {0, 0, 1280, 800}},
        // 21:9 fills by cropping columns at both sides: 1440 x 900 of 2100 x 900, the crop
        // moved from 330 to the 32-pixel boundary 320 (under 1 % of the width).
        PlaceCase{"fill_21_9", 2100, 900, Scaling::Fill, {320, 0, 1760, 900}, {0, 0, 1280, 800}},
        // 560 x 240: 384 columns from 88, too far from a 32-pixel boundary to move.
        PlaceCase{"fill_small_21_9", 560, 240, Scaling::Fill, {88, 0, 472, 240}, {0, 0, 1280, 800}},
        PlaceCase{"fill_same_shape", 1920, 1200, Scaling::Fill, {0, 0, 1920, 1200}, {0, 0, 1280, 800}},
        // Fit: bands at the sides for 4:3, above and below for 21:9.
        PlaceCase{"fit_4_3", 640, 480, Scaling::Fit, {0, 0, 640, 480}, {106, 0, 1173, 800}},
        PlaceCase{"fit_21_9", 2100, 900, Scaling::Fit, {0, 0, 2100, 900}, {0, 125, 1280, 674}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(PictureConverter, FillCropsAnamorphicPixelsByTheirDisplayShape) {
    // 720 x 576 with 64:45 pixels is 1024 x 576 on screen: wider than 16:10, so columns go.
    Placement placement = PlacePicture(720, 576, AVRational{64, 45}, 1280, 800, Scaling::Fill, 2, 2);
    EXPECT_EQ(placement.source.top, 0);
    EXPECT_EQ(placement.source.bottom, 576);
    int kept = placement.source.right - placement.source.left;
    EXPECT_NEAR(kept, 648, 1);  // 576 * 1.6 / (64 / 45)
    EXPECT_EQ(placement.source.left, 32);  // (720 - 648) / 2 = 36, to the 32-pixel boundary
}

TEST(PictureConverter, RefusesAnEmptyWindowOrFrame) {
    BarFrame bars(AV_PIX_FMT_YUV420P, 64, 48, AVCOL_SPC_BT470BG);
    PictureConverter converter;
    Picture picture;
    EXPECT_FALSE(converter.Convert(bars.Source(), SIZE{0, 100}, Scaling::Fill, &picture));
    SourcePicture nothing;
    EXPECT_FALSE(converter.Convert(nothing, SIZE{100, 100}, Scaling::Fill, &picture));
}

}  // namespace
