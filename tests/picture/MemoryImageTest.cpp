// MemoryImage on real pictures (the program's own and ffmpeg's): sizes, replacement,
// animated GIF frames, bytes that are no picture; and what many loads could leave
// behind: GDI+ images with their streams and byte copies, and the DIB sections pictures
// are copied into (private memory; GDI objects where the system counts them).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "picture/Decode.h"
#include "picture/MemoryImage.h"

namespace {

using lv::picture::Dib;
using lv::picture::MemoryImage;

class GdiPlusEnvironment : public ::testing::Environment {
    void SetUp() override { lv::StartGdiPlus(); }
};
const auto* const kGdiPlus = ::testing::AddGlobalTestEnvironment(new GdiPlusEnvironment);

std::string Asset(const char* name) { return lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\assets\\" + name); }
std::string FfmpegPicture(const char* name) {
    return lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\tests\\toolkit-data\\" + name);
}

// What GDI+ itself says of the image behind a handle; 0 when it is no image.
UINT GdiPlusWidth(Gdiplus::GpImage* handle) {
    UINT width = 0;
    if (!handle || Gdiplus::DllExports::GdipGetImageWidth(handle, &width) != Gdiplus::Ok) return 0;
    return width;
}

TEST(MemoryImage, LoadsPicturesAndReplacesThemCompletely) {
    const std::string check = Asset("checkmark.png");
    const std::string bands = FfmpegPicture("bands300x100.png");
    ASSERT_GT(check.size(), 4u);
    ASSERT_GT(bands.size(), 4u);

    MemoryImage image;
    EXPECT_EQ(image.Handle(), nullptr);
    EXPECT_EQ(image.Width(), 0);

    ASSERT_TRUE(image.LoadFromBytes(check));
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Height(), 64);
    EXPECT_EQ(GdiPlusWidth(image.Handle()), 64u) << "the handle is the decoded picture";
    EXPECT_EQ(image.Handle(), image.Handle());

    ASSERT_TRUE(image.LoadFromBytes(bands));
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 100);
    EXPECT_EQ(GdiPlusWidth(image.Handle()), 300u) << "the handle follows the new picture";

    MemoryImage moved = std::move(image);
    EXPECT_EQ(moved.Width(), 300);
    EXPECT_EQ(image.Handle(), nullptr);
    moved.Clear();
    EXPECT_EQ(moved.Handle(), nullptr);
    moved.Clear();
    EXPECT_EQ(moved.Width(), 0);
}

TEST(MemoryImage, BytesThatAreNoPictureLeaveItEmpty) {
    const std::string check = Asset("checkmark.png");
    std::vector<lvtest::BadPicture> inputs = {
        {"one byte", "\x89"}, {"a PNG signature alone", "\x89PNG"}, {"four zeros", std::string(4, '\0')},
        {"text", "not a picture at all"}, {"a cut PNG", check.substr(0, 40)}, {"0xFF bytes", std::string(1000, '\xFF')},
    };
    for (lvtest::BadPicture& bad : lvtest::BadPictures()) {
        // GDI+ makes what it can of a corrupt JPEG; the scaled decode shows none (see DecodeTest).
        if (std::string(bad.name) != "corrupt jpeg") inputs.push_back(std::move(bad));
    }
    for (const lvtest::BadPicture& bad : inputs) {
        SCOPED_TRACE(bad.name);
        MemoryImage image;
        ASSERT_TRUE(image.LoadFromBytes(check));
        EXPECT_FALSE(image.LoadFromBytes(bad.bytes));
        EXPECT_EQ(image.Handle(), nullptr);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        EXPECT_EQ(image.FrameCount(), 0);
    }
}

// A picture's frame as premultiplied pixels, to tell frames apart.
std::vector<DWORD> FramePixels(const MemoryImage& image) {
    Dib frame;
    if (!lv::picture::CopyFrame(image.Handle(), frame)) return {};
    const auto* bits = static_cast<const DWORD*>(frame.bits);
    return std::vector<DWORD>(bits, bits + static_cast<size_t>(frame.width) * frame.height);
}

TEST(MemoryImage, AnAnimatedGifGivesEveryFrameWithItsDelay) {
    MemoryImage ffmpeg;
    ASSERT_TRUE(ffmpeg.LoadFromBytes(FfmpegPicture("frames114.gif")));
    EXPECT_EQ(ffmpeg.FrameCount(), 114);
    EXPECT_EQ(ffmpeg.FrameDelaysMs(), std::vector<int>(114, 40)) << "25 frames a second";
    EXPECT_EQ(ffmpeg.LoopCount(), 0) << "made with -loop 0: for ever";

    // The test builds' splash: four frames of the program's own animation, each its own.
    MemoryImage splash;
    ASSERT_TRUE(splash.LoadFromBytes(Asset("quick-splash\\splash.gif")));
    ASSERT_EQ(splash.FrameCount(), 4);
    EXPECT_EQ(splash.FrameDelaysMs().size(), 4u);
    std::vector<std::vector<DWORD>> frames;
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(splash.SelectFrame(frame)) << frame;
        frames.push_back(FramePixels(splash));
        EXPECT_EQ(frames.back().size(), 800u * 800u) << "frame " << frame << " at the picture's size";
    }
    for (int frame = 1; frame < 4; ++frame) EXPECT_NE(frames[frame], frames[frame - 1]) << "frame " << frame;
    EXPECT_FALSE(splash.SelectFrame(4));
    EXPECT_FALSE(splash.SelectFrame(-1));
    ASSERT_TRUE(splash.SelectFrame(0));
    EXPECT_EQ(FramePixels(splash), frames[0]) << "the first frame again, read back from the stream";

    MemoryImage still;
    ASSERT_TRUE(still.LoadFromBytes(Asset("checkmark.png")));
    EXPECT_EQ(still.FrameCount(), 1);
    EXPECT_TRUE(still.SelectFrame(0));
    EXPECT_FALSE(still.SelectFrame(1));
    EXPECT_EQ(still.FrameDelaysMs().size(), 1u);
    EXPECT_EQ(MemoryImage().FrameDelaysMs().size(), 0u);
}

double PrivateMegabytes() { return static_cast<double>(lvtest::CommittedPrivateBytes()) / (1024.0 * 1024.0); }

long GdiObjects() { return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)); }

// Whether this system counts a process's GDI objects: Wine's GetGuiResources always
// gives 0. There the DIB sections still show, in private memory.
bool GdiObjectsAreCounted() {
    const long before = GdiObjects();
    Dib probe;
    return probe.Create(16, 16) && GdiObjects() == before + 1;
}

// Growth allowed over a whole case; none is seen when nothing leaks. A GDI+ image left
// behind at each load gives over 200 MB here, a kept copy of the bytes 2.8 to 3.5 MB in
// the cases that load whole files, a decoder or DIB left behind 50 MB.
constexpr double kAllowedGrowthMb = 1.0;

struct LeakCase {
    const char* name;
    int rounds;
    std::function<void()> round;
};

TEST(PictureLoads, ManyLoadsOfRealPicturesLeaveNoMemoryOrGdiObjectBehind) {
    const std::string check = Asset("checkmark.png");
    const std::string shadow = Asset("shadow10.png");
    const std::string splash = Asset("quick-splash\\splash.gif");
    const std::string jpeg = FfmpegPicture("preview1080.jpg");
    const std::string bmp = FfmpegPicture("blue640x480.bmp");
    const std::string bands = FfmpegPicture("bands300x100.png");
    const std::string frames114 = FfmpegPicture("frames114.gif");
    const std::vector<lvtest::BadPicture> bad = lvtest::BadPictures();
    for (const std::string* bytes : {&check, &shadow, &splash, &jpeg, &bmp, &bands, &frames114}) {
        ASSERT_FALSE(bytes->empty());
    }
    MemoryImage kept;
    const LeakCase cases[] = {
        {"small PNGs loaded again and again into one image", 2000,
         [&] {
             kept.LoadFromBytes(check);
             kept.LoadFromBytes(shadow);
         }},
        {"the animated splash, every frame copied out", 40,
         [&] {
             MemoryImage image;
             image.LoadFromBytes(splash);
             for (int frame = 0; frame < image.FrameCount(); ++frame) {
                 image.SelectFrame(frame);
                 Dib copy;
                 lv::picture::CopyFrame(image.Handle(), copy);
             }
         }},
        {"a 1080p JPEG at full size through GDI+", 30,
         [&] {
             MemoryImage image;
             image.LoadFromBytes(jpeg);
             Dib copy;
             lv::picture::RenderToDib(image.Handle(), 480, 270, copy);
         }},
        {"previews at scaled sizes: JPEG, PNG, BMP, GIF", 60,
         [&] {
             lv::picture::DecodeCovering(jpeg, SIZE{150, 150}, true);
             lv::picture::DecodeCovering(jpeg, SIZE{320, 180}, false);
             lv::picture::DecodeCovering(jpeg, SIZE{40, 40}, true);
             lv::picture::DecodeCovering(jpeg, SIZE{1920, 1080}, false);
             lv::picture::DecodeCovering(bands, SIZE{150, 150}, true);
             lv::picture::DecodeCovering(bmp, SIZE{160, 160}, false);
             lv::picture::DecodeCovering(frames114, SIZE{150, 150}, true);
             lv::picture::DecodeCovering(splash, SIZE{200, 200}, false);
         }},
        {"bytes that are no picture", 100,
         [&] {
             for (const lvtest::BadPicture& picture : bad) {
                 MemoryImage image;
                 image.LoadFromBytes(picture.bytes);
                 lv::picture::DecodeCovering(picture.bytes, SIZE{150, 150}, true);
             }
         }},
    };
    const bool gdiCounted = GdiObjectsAreCounted();
    if (!gdiCounted) std::printf("GDI objects are not counted on this system: DIB sections show in private memory\n");
    for (const LeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) c.round();  // GDI+'s codecs and the heaps settle first
        const double memoryBefore = PrivateMegabytes();
        const long gdiBefore = GdiObjects();
        for (int i = 0; i < c.rounds; ++i) c.round();
        const double grown = PrivateMegabytes() - memoryBefore;
        const long gdiGrown = GdiObjects() - gdiBefore;
        std::printf("%-50s %5d rounds: private memory %+.2f MB, GDI objects %+ld\n", c.name, c.rounds, grown, gdiGrown);
        EXPECT_LT(grown, kAllowedGrowthMb);
        if (gdiCounted) {
            EXPECT_LE(gdiGrown, 0);
        }
    }
    kept.Clear();
}

}  // namespace
