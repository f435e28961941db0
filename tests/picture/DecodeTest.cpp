// The one decode of pictures to be shown small: sizes kept for each format and box, the
// centre kept by a crop, what the header claims, and bytes that are no usable picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "LibraryFixtures.h"
#include "PictureFixtures.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "picture/Decode.h"
#include "picture/ImageHeader.h"

namespace {

namespace pic = lv::picture;

class GdiPlusEnvironment : public ::testing::Environment {
    void SetUp() override { lv::StartGdiPlus(); }
};
// Registers the environment during static initialisation, before the tests run, so GDI+ is started
// ahead of them all. GoogleTest owns the object and deletes it; the pointer exists only to make
// the call happen.
const auto* const kGdiPlus = ::testing::AddGlobalTestEnvironment(new GdiPlusEnvironment);

std::string FfmpegPicture(const std::string& name) {
    return lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\tests\\toolkit-data\\" + name);
}

// Milliseconds from the performance counter, useful only as a difference between two calls. The
// division is done in double to keep fractions.
double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The middle pixel of a DIB as a COLORREF, packed or not.
COLORREF MiddleColour(const pic::Dib& dib) {
    const int x = dib.width / 2, y = dib.height / 2;
    if (dib.packed) {
        // Rows of a 24-bit DIB are padded to a multiple of four bytes: at width 150, 450 bytes
        // become 452.
        const size_t stride = (static_cast<size_t>(dib.width) * 3 + 3) & ~size_t{3};
        const BYTE* p = static_cast<const BYTE*>(dib.bits) + y * stride + x * 3;
        // The bytes are stored blue, green, red, so they are turned round for RGB.
        return RGB(p[2], p[1], p[0]);
    }
    // 32-bit rows need no padding, so the width alone gives the row offset. Alpha is dropped and
    // the colour is premultiplied, so the result is the true colour only for an opaque pixel.
    const DWORD pixel = static_cast<const DWORD*>(dib.bits)[static_cast<size_t>(y) * dib.width + x];
    return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

TEST(DecodeCovering, KeepsEachFormatJustLargeEnoughToCoverTheBox) {
    struct Case {
        const char* file;
        // The box to cover, not to fit into: without a crop one side may come out larger.
        // 1920x1080 for 150x150 is scaled by 150 / 1080 to 267x150, and the crop then cuts the
        // width to 150.
        SIZE limit;
        bool crop;
        // A picture smaller than the box on one side is not enlarged. bands300x100.png would need
        // a factor of 1.5, so it stays 100 high and a crop only cuts its width from 300 to 150.
        SIZE kept;
    } cases[] = {
        {"preview1080.jpg", {150, 150}, true, {150, 150}},    // libjpeg-turbo at 1/4, then averaged
        {"preview1080.jpg", {150, 150}, false, {267, 150}},
        {"preview1080.jpg", {320, 180}, false, {320, 180}},
        {"preview1080.jpg", {40, 40}, true, {40, 40}},         // 1/8, the smallest scale
        {"preview1080.jpg", {4000, 4000}, false, {1920, 1080}},  // never larger than stored
        {"bands300x100.png", {150, 150}, true, {150, 100}},   // covered at its own size, then cut
        {"bands300x100.png", {150, 150}, false, {300, 100}},
        {"blue640x480.bmp", {160, 160}, false, {213, 160}},
        {"frames114.gif", {150, 150}, true, {150, 150}},      // the first frame
        {"lime20x20.gif", {150, 150}, true, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in " + std::to_string(c.limit.cx) + "x" + std::to_string(c.limit.cy) +
                     (c.crop ? " cropped" : ""));
        const std::string bytes = FfmpegPicture(c.file);
        // Tells a missing test file apart from a decode that failed.
        ASSERT_FALSE(bytes.empty());
        const pic::Dib dib = pic::DecodeCovering(bytes, c.limit, c.crop);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib.width, c.kept.cx);
        EXPECT_EQ(dib.height, c.kept.cy);
    }
}

TEST(DecodeCovering, ACropKeepsTheCentreAndAnOpaquePictureComesPacked) {
    // Red, lime and blue thirds: the centre third is what a cover draw shows.
    const pic::Dib bands = pic::DecodeCovering(FfmpegPicture("bands300x100.png"), SIZE{100, 100}, true);
    ASSERT_TRUE(bands);
    EXPECT_EQ(bands.width, 100);
    EXPECT_EQ(bands.height, 100);
    EXPECT_TRUE(bands.packed) << "opaque: kept at 24 bits";
    EXPECT_TRUE(lvtest::ColourNear(MiddleColour(bands), RGB(0, 255, 0), 3)) << std::hex << MiddleColour(bands);

    const pic::Dib blue = pic::DecodeCovering(FfmpegPicture("blue640x480.bmp"), SIZE{64, 64}, true);
    ASSERT_TRUE(blue);
    EXPECT_TRUE(lvtest::ColourNear(MiddleColour(blue), RGB(0, 0, 255), 3)) << std::hex << MiddleColour(blue);

    // The check mark has transparent parts: it stays premultiplied 32-bit.
    const pic::Dib mark = pic::DecodeCovering(
        lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\assets\\checkmark.png"), SIZE{16, 16}, false);
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark.packed);
    EXPECT_FALSE(mark.opaque);
}

TEST(ImageHeader, TellsTheFormatAndTheClaimedSize) {
    struct Case {
        const char* file;
        pic::ImageFormat format;
        long long width, height;
    } cases[] = {
        {"preview1080.jpg", pic::ImageFormat::Jpeg, 1920, 1080}, {"bands300x100.png", pic::ImageFormat::Png, 300, 100},
        {"frames114.gif", pic::ImageFormat::Gif, 800, 800},      {"blue640x480.bmp", pic::ImageFormat::Bmp, 640, 480},
        {"truncated.png", pic::ImageFormat::Png, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const pic::ImageHeader header = pic::ReadImageHeader(FfmpegPicture(c.file));
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
    }
    EXPECT_EQ(pic::ReadImageHeader("not a picture").format, pic::ImageFormat::Unknown);
    // The format may be known from these bytes, but the size stands in the frame header, so the
    // width must stay 0.
    EXPECT_EQ(pic::ReadImageHeader("\xFF\xD8\xFF").width, 0) << "a JPEG cut before its frame header";
}

TEST(DecodeCovering, BytesThatAreNoUsablePictureGiveNothingQuickly) {
    for (const lvtest::BadPicture& bad : lvtest::BadPictures()) {
        SCOPED_TRACE(bad.name);
        const double start = NowMs();
        EXPECT_FALSE(pic::DecodeCovering(bad.bytes, SIZE{150, 150}, true));
        // The time limit holds for each picture separately, so one that is refused only after long
        // work is named by the trace.
        EXPECT_LT(NowMs() - start, 5000.0);
    }
    // Built before the clock starts, so only the decode is timed. At 180x180 each frame is larger
    // than the box, which makes the decoder scale it down to 150x150.
    const std::string many = lvtest::MakeGif(180, 180, 5000);
    const double start = NowMs();
    const pic::Dib first = pic::DecodeCovering(many, SIZE{150, 150}, true);
    EXPECT_LT(NowMs() - start, 5000.0) << "only the first of 5000 frames is read";
    EXPECT_EQ(first.width, 150);
    EXPECT_EQ(first.height, 150);
}

}  // namespace
