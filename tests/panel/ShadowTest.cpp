// The drop shadow on real windows: its built-in pictures as built, its window and
// subclass, and what it does to the screen over a white ground.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "base/Window.h"
#include "panel/Shadow.h"
#include "picture/MemoryImage.h"

namespace {

using namespace lvtest;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Alpha by depth, counted inwards from the outermost pixel and away from the corners. The
// five-pixel picture has the same values on all four sides.
const int kBand5[] = {15, 31, 53, 79, 111};
const int kBand10TopLeft[] = {11, 19, 28, 40, 53, 68, 85, 105, 122, 137};
// Differs from the top and left values only at the innermost pixel, 124 instead of 137, which is
// why the ten-pixel picture needs two tables.
const int kBand10BottomRight[] = {11, 19, 28, 40, 53, 68, 85, 105, 122, 124};
// Alpha along the outermost row, counted from a corner point. It first reaches the full outer
// value of 15 at index 10.
const int kRow5[] = {0, 0, 0, 0, 3, 6, 9, 12, 13, 14, 15};
// Alpha at (i, i) from a corner point. It stays below the band's value at the same depth, for
// instance 50 against 111 at depth 4, because the corner is rounded.
const int kDiagonal5[] = {0, 0, 8, 23, 50};
const int kDiagonal10[] = {0, 0, 1, 5, 11, 19, 31, 49, 69, 91};

std::string AssetBytes(const std::string& name) { return ReadFileBytes(BuildDirectory() + "\\assets\\" + name); }

// The picture's pixels as straight ARGB, rows top-down.
struct Picture {
    // A size of 0 is how Decode reports bytes it could not load. The tests assert the width before
    // they read any pixel, because at() does not check its arguments.
    int width = 0, height = 0;
    std::vector<ARGB> pixels;
    // Rows follow each other without padding, so in a picture 100 wide the pixel (3, 2) is element
    // 203.
    ARGB at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

// Copies every pixel out, so the result stays usable after the MemoryImage is gone at the end of
// the function.
Picture Decode(const std::string& bytes) {
    lv::picture::MemoryImage image;
    Picture picture;
    if (!image.LoadFromBytes(bytes)) return picture;
    picture.width = image.Width();
    picture.height = image.Height();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            ARGB colour = 0;
            GdipBitmapGetPixel(static_cast<GpBitmap*>(image.Handle()), x, y, &colour);
            picture.pixels.push_back(colour);
        }
    return picture;
}

struct PictureTable {
    const char* file;
    const int* topLeft;
    const int* bottomRight;
    // Depth of the shadow in pixels. It is also the length of the topLeft, bottomRight and
    // diagonal arrays, which are bare pointers and carry no length of their own.
    int band;
    const int* diagonal;
    // How many pixels along an edge belong to the rounded corner, counting the first one with the
    // full band value: 11 for the five-pixel picture, where index 10 is the first to reach 15.
    int cornerReach;
};

class ShadowPictures : public ::testing::TestWithParam<PictureTable> {
protected:
    static void SetUpTestSuite() { lv::StartGdiPlus(); }
};

TEST_P(ShadowPictures, BandsCornersAndInsideAreAsDesigned) {
    const PictureTable& t = GetParam();
    const Picture p = Decode(AssetBytes(t.file));
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (p.alpha(x, y)) {
                // The colour is checked only where alpha is not 0, since a fully transparent pixel
                // shows no colour. The assertion ends the test at the first bad pixel instead of
                // reporting thousands.
                ASSERT_EQ(p.at(x, y) & 0xFFFFFF, 0u) << "not black at " << x << ", " << y;
            }
    // Every band pixel away from the corners, on all four sides.
    for (int along = t.cornerReach; along < 100 - t.cornerReach; ++along) {
        for (int depth = 0; depth < t.band; ++depth) {
            EXPECT_EQ(p.alpha(along, depth), t.topLeft[depth]) << "top " << along << ", " << depth;
            EXPECT_EQ(p.alpha(depth, along), t.topLeft[depth]) << "left " << along << ", " << depth;
            // 99 - depth mirrors the depth to the far side, so depth 0 is row 99 here and column
            // 99 in the next check.
            EXPECT_EQ(p.alpha(along, 99 - depth), t.bottomRight[depth]) << "bottom " << along << ", " << depth;
            EXPECT_EQ(p.alpha(99 - depth, along), t.bottomRight[depth]) << "right " << along << ", " << depth;
        }
    }
    // With a band of 5 this covers 5 to 94 both ways, the part that lies under the target window
    // and must stay empty.
    for (int y = t.band; y < 100 - t.band; ++y)
        for (int x = t.band; x < 100 - t.band; ++x) ASSERT_EQ(p.alpha(x, y), 0) << "inside " << x << ", " << y;
    // The diagonal from every corner point, and the rounding's reach along each edge.
    for (int i = 0; i < t.band; ++i) {
        // One table serves all four corners, even in the ten-pixel picture, whose sides differ at
        // the innermost pixel.
        EXPECT_EQ(p.alpha(i, i), t.diagonal[i]) << "diagonal " << i;
        EXPECT_EQ(p.alpha(99 - i, i), t.diagonal[i]) << "top-right diagonal " << i;
        EXPECT_EQ(p.alpha(i, 99 - i), t.diagonal[i]) << "bottom-left diagonal " << i;
        EXPECT_EQ(p.alpha(99 - i, 99 - i), t.diagonal[i]) << "bottom-right diagonal " << i;
    }
    const int reach = t.cornerReach;
    // Together with the next check this fixes the reach exactly. For a reach of 11, pixel 10 has
    // the full 15 and pixel 9 has only 14.
    EXPECT_EQ(p.alpha(reach - 1, 0), t.topLeft[0]);
    EXPECT_LT(p.alpha(reach - 2, 0), t.topLeft[0]) << "the rounding reaches " << reach << " pixels";
    EXPECT_EQ(p.alpha(0, reach - 1), t.topLeft[0]);
    EXPECT_LT(p.alpha(0, reach - 2), t.topLeft[0]);
    // The same limit seen from the bottom-right corner: for a reach of 11 this is pixel (90, 99).
    EXPECT_LT(p.alpha(99 - (reach - 2), 99), t.bottomRight[0]);
    EXPECT_EQ(p.alpha(0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltIn, ShadowPictures,
    ::testing::Values(PictureTable{"shadow5.png", kBand5, kBand5, 5, kDiagonal5, 11},
                      PictureTable{"shadow10.png", kBand10TopLeft, kBand10BottomRight, 10, kDiagonal10, 19}));

TEST(ShadowPictureRows, TheFirstRowOfTheFivePixelPictureFallsToItsCorner) {
    lv::StartGdiPlus();
    const Picture p = Decode(AssetBytes("shadow5.png"));
    // Stops here when the file did not load, because the loop would otherwise index an empty
    // vector.
    ASSERT_EQ(p.width, 100);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(p.alpha(i, 0), kRow5[i]) << "top-left, along the top " << i;
        EXPECT_EQ(p.alpha(99 - i, 0), kRow5[i]) << "top-right, along the top " << i;
        EXPECT_EQ(p.alpha(0, i), kRow5[i]) << "top-left, down the side " << i;
        EXPECT_EQ(p.alpha(i, 99), kRow5[i]) << "bottom-left, along the bottom " << i;
    }
}

// A white ground over the screen and a grey target in front of it.
class PlainWindow : public lv::WindowBase<PlainWindow> {
public:
    PlainWindow(const char* className, COLORREF colour, int x, int y, int w, int h) {
        brush_ = CreateSolidBrush(colour);
        // The colour is the background of the window class, not of the single window, so the
        // ground and the target need different class names.
        lv::RegisterWindowClassOnce(className, StaticProcedure, 0, brush_);
        // A popup without caption or border has a client area as large as its window, so the
        // coordinates given are exactly the pixels it paints. It starts hidden until ShowWindow is
        // called.
        CreateWindowExA(0, className, className, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, x, y, w, h, nullptr,
                        nullptr, GetModuleHandleA(nullptr), this);
    }
    ~PlainWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefaultProcedure(message, wParam, lParam);
    }

private:
    HBRUSH brush_;
};

// Screen coordinates. Right and bottom lie just outside the window, so its last column is 699 and
// its last row 499; the middle is (500, 360).
constexpr RECT kTarget{300, 220, 700, 500};
constexpr int kMiddleX = (kTarget.left + kTarget.right) / 2;
constexpr int kMiddleY = (kTarget.top + kTarget.bottom) / 2;

class ShadowOnScreen : public ::testing::Test {
protected:
    // GDI+ must run before the pictures are used. GoogleTest calls this once for each suite, so it
    // runs again for ShadowRings, which inherits it.
    static void SetUpTestSuite() {
        lv::StartGdiPlus();
        lv::SetShadowPictures({&five_, AssetBytes("shadow5.png")}, {&ten_, AssetBytes("shadow10.png")});
    }

    void SetUp() override {
        // The ground is shown first so that the target, shown after it, lies in front. It has to
        // be white, because SideAlphas takes the distance from 255 as alpha.
        ground_ = std::make_unique<PlainWindow>("ShadowTest.Ground", RGB(255, 255, 255), 0, 0,
                                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        ShowWindow(ground_->hwnd(), SW_SHOWNA);
        target_ = std::make_unique<PlainWindow>("ShadowTest.Target", RGB(128, 128, 128), kTarget.left, kTarget.top,
                                                kTarget.right - kTarget.left, kTarget.bottom - kTarget.top);
        ShowWindow(target_->hwnd(), SW_SHOWNA);
        // Gives both windows time to be painted before a test reads the screen.
        PumpMessages(300);
    }
    void TearDown() override {
        // The target goes before the ground. A shadow still attached goes with it, since Windows
        // destroys owned windows together with their owner.
        target_.reset();
        ground_.reset();
        PumpMessages(100);
    }

    HWND target() const { return target_->hwnd(); }
    // Looked up on each call, so it follows the current state and gives null once the shadow has
    // been removed.
    HWND shadow() const { return static_cast<HWND>(GetPropA(target(), lv::kShadowProperty)); }

    // Alpha the shadow adds at `depth` pixels in from its outer edge, read from the
    // screen at the middle of each side over white: (top, left, bottom, right).
    std::vector<int> SideAlphas(int size, int depth, int channel = 1) {
        // Black with alpha a over white leaves 255 - a in each channel, so a pixel read as 240
        // gives back alpha 15. Channel 0 is red, 1 green and any other value blue.
        auto darkening = [&](int x, int y) {
            COLORREF c = ScreenPixel(x, y);
            int value = channel == 0 ? GetRValue(c) : channel == 1 ? GetGValue(c) : GetBValue(c);
            return 255 - value;
        };
        // For size 5 and depth 0 these are row 215, column 295, row 504 and column 704. The -1 is
        // needed because right and bottom are exclusive.
        return {darkening(kMiddleX, kTarget.top - size + depth), darkening(kTarget.left - size + depth, kMiddleY),
                darkening(kMiddleX, kTarget.bottom - 1 + size - depth),
                darkening(kTarget.right - 1 + size - depth, kMiddleY)};
    }

    bool WaitForAlpha(int size, int depth, int expected, int tolerance, int channel = 1) {
        // Reads the screen afresh on every try, since the shadow may appear a little after
        // AttachShadow returns. All four sides are held to one value, so this does not suit the
        // ten-pixel picture at its innermost depth.
        return WaitUntil([&] {
            for (int a : SideAlphas(size, depth, channel))
                if (std::abs(a - expected) > tolerance) return false;
            return true;
        }, 3000, 50);
    }

    // Reads the screen again when a failure message is built, so its numbers can be newer than
    // those that failed.
    std::string Describe(int size, int depth, int channel = 1) {
        std::string text;
        for (int a : SideAlphas(size, depth, channel)) text += std::to_string(a) + " ";
        return text;
    }

    // Static because SetUpTestSuite, itself static, hands out their addresses, and they have to
    // outlive each single test.
    static lv::picture::MemoryImage five_;
    static lv::picture::MemoryImage ten_;
    std::unique_ptr<PlainWindow> ground_;
    std::unique_ptr<PlainWindow> target_;
};

lv::picture::MemoryImage ShadowOnScreen::five_;
lv::picture::MemoryImage ShadowOnScreen::ten_;

TEST_F(ShadowOnScreen, ColourZeroAtFiveAndTenShowsTheBuiltInPictures) {
    ASSERT_EQ(lv::AttachShadow(target(), 0, 5), 1);
    for (int depth = 0; depth < 5; ++depth) {
        EXPECT_TRUE(WaitForAlpha(5, depth, kBand5[depth], 3)) << "size 5, depth " << depth << ": " << Describe(5, depth);
    }
    // Row 214, one pixel outside the shadow's outermost row 215.
    EXPECT_TRUE(WaitUntil([] { return ColourNear(ScreenPixel(kMiddleX, kTarget.top - 6), RGB(255, 255, 255), 2); },
                          2000))
        << "nothing beyond the shadow";
    EXPECT_TRUE(ColourNear(ScreenPixel(kMiddleX, kMiddleY), RGB(128, 128, 128), 2)) << "the target shows through";
    // No seam where the nine pieces meet: the innermost band pixel along every side.
    for (int y = kTarget.top - 5 + 11; y < kTarget.bottom + 5 - 11; ++y) {
        EXPECT_NEAR(255 - GetGValue(ScreenPixel(kTarget.left - 1, y)), kBand5[4], 3) << "left side at y " << y;
        EXPECT_NEAR(255 - GetGValue(ScreenPixel(kTarget.right, y)), kBand5[4], 3) << "right side at y " << y;
    }
    for (int x = kTarget.left - 5 + 11; x < kTarget.right + 5 - 11; ++x) {
        EXPECT_NEAR(255 - GetGValue(ScreenPixel(x, kTarget.top - 1)), kBand5[4], 3) << "top side at x " << x;
        EXPECT_NEAR(255 - GetGValue(ScreenPixel(x, kTarget.bottom)), kBand5[4], 3) << "bottom side at x " << x;
    }
    SaveScreenshot("panel-shadow-5");

    // Attached over the five-pixel shadow without removing it first, so this also covers the
    // change of size.
    ASSERT_EQ(lv::AttachShadow(target(), 0, 10), 1);
    for (int depth = 0; depth < 10; ++depth) {
        auto alphas = [&] { return SideAlphas(10, depth); };
        EXPECT_TRUE(WaitUntil([&] {
            auto a = alphas();
            // The order is that of SideAlphas: top and left first, then bottom and right. At depth
            // 9 they must differ, 137 against 124.
            return std::abs(a[0] - kBand10TopLeft[depth]) <= 3 && std::abs(a[1] - kBand10TopLeft[depth]) <= 3 &&
                   std::abs(a[2] - kBand10BottomRight[depth]) <= 3 && std::abs(a[3] - kBand10BottomRight[depth]) <= 3;
        }, 3000, 50)) << "size 10, depth " << depth << ": " << Describe(10, depth);
    }
}

struct RingCase {
    COLORREF colour;
    int size;
};

// Adds a parameter to the on-screen fixture, so the windows, pictures and helpers are shared with
// the plain tests.
class ShadowRings : public ShadowOnScreen, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ShadowRings, RingsDarkenByStepTimesTheirNumber) {
    const RingCase c = GetParam();
    ASSERT_EQ(lv::AttachShadow(target(), c.colour, c.size), 1);
    const int step = lv::ShadowRingStep(c.size);
    // Black darkens every channel; red leaves its own and darkens green.
    for (int ring = 1; ring <= c.size; ++ring) {
        // Ring 1 is the outermost. With size 3 and step 33 the alphas going inwards are 33, 66 and
        // 99.
        const int depth = ring - 1;
        EXPECT_TRUE(WaitForAlpha(c.size, depth, step * ring, 6)) << "ring " << ring << ": " << Describe(c.size, depth);
        if (c.colour == RGB(255, 0, 0)) {
            // Red over white keeps the red channel at 255 while green falls with alpha, so the
            // green channel read by default works for both colours.
            EXPECT_LE(SideAlphas(c.size, depth, 0)[0], 3) << "red stays at full";
        }
    }
}

// Black is left out at 5 and 10 because those use the built-in pictures; red at the same sizes
// must draw rings.
INSTANTIATE_TEST_SUITE_P(Sizes, ShadowRings,
                         ::testing::Values(RingCase{0, 3}, RingCase{0, 7}, RingCase{0, 9}, RingCase{RGB(255, 0, 0), 5},
                                           RingCase{RGB(255, 0, 0), 10}));

TEST(ShadowRingStep, IsCutToAWholeNumber) {
    // The expected values follow 100 / size up to 8 and 150 / size from 9 on: 12.5 is cut to 12,
    // 16.67 to 16, and 150 / 151 to 0.
    const struct { int size, step; } cases[] = {{1, 100}, {3, 33}, {5, 20}, {8, 12}, {9, 16}, {10, 15},
                                                {150, 1}, {151, 0}, {400, 0}};
    for (const auto& c : cases) EXPECT_EQ(lv::ShadowRingStep(c.size), c.step) << c.size;
}

TEST_F(ShadowOnScreen, SizeOverOneHundredFiftyDrawsNothingVisible) {
    ASSERT_EQ(lv::AttachShadow(target(), 0, 151), 1);
    // A fixed wait, as there is no change on screen to poll for.
    PumpMessages(300);
    // The outermost, a middle and the innermost pixel. The outermost reads reach column 850 and
    // row 650, so the screen has to be larger than that.
    for (int depth : {0, 75, 150}) {
        for (int a : SideAlphas(151, depth)) EXPECT_LE(a, 2) << "depth " << depth;
    }
}

TEST_F(ShadowOnScreen, ShadowWindowIsAClickThroughLayeredWindowOwnedByTheTarget) {
    ASSERT_EQ(lv::AttachShadow(target()), 1);
    HWND s = shadow();
    ASSERT_TRUE(IsWindow(s));
    EXPECT_EQ(WindowClass(s), lv::kShadowClassName);
    EXPECT_EQ(GetWindow(s, GW_OWNER), target());
    const LONG ex = GetWindowLongA(s, GWL_EXSTYLE);
    // Masked, so further extended styles do not fail the test.
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE),
              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongA(s, GWL_STYLE) & WS_DISABLED);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(s, lv::kShadowSizeProperty)), 5u) << "size defaults to 5";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(s, lv::kShadowColourProperty)), 0u);
    RECT r{};
    GetWindowRect(s, &r);
    EXPECT_EQ(r.left, kTarget.left - 5);
    EXPECT_EQ(r.top, kTarget.top - 5);
    EXPECT_EQ(r.right, kTarget.right + 5);
    EXPECT_EQ(r.bottom, kTarget.bottom + 5);
}

TEST_F(ShadowOnScreen, ASecondAttachReusesTheWindowAndTheSubclass) {
    // Must be read before the first attach, which replaces the procedure.
    const LONG original = GetWindowLongA(target(), GWL_WNDPROC);
    ASSERT_EQ(lv::AttachShadow(target(), 0, 5), 1);
    HWND first = shadow();
    // A procedure address fits in a LONG only in a 32-bit build, which these casts rely on.
    EXPECT_EQ(GetWindowLongA(target(), GWL_WNDPROC), reinterpret_cast<LONG>(lv::ShadowWindowProc));
    EXPECT_EQ(reinterpret_cast<LONG>(GetPropA(target(), lv::kShadowProcProperty)), original);

    ASSERT_EQ(lv::AttachShadow(target(), RGB(0, 0, 255), 8), 1);
    EXPECT_EQ(shadow(), first);
    // Subclassing again would have saved ShadowWindowProc as the original procedure, and the
    // window's own would be lost.
    EXPECT_EQ(reinterpret_cast<LONG>(GetPropA(target(), lv::kShadowProcProperty)), original) << "subclassed twice";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(first, lv::kShadowSizeProperty)), 8u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(first, lv::kShadowColourProperty)), RGB(0, 0, 255));

    // Size 0 and below remove it and give the window its own procedure back.
    for (int size : {0, -3}) {
        // The first pass removed the shadow, so the second needs a new one to take away.
        if (size == -3) {
            ASSERT_EQ(lv::AttachShadow(target(), 0, 10), 1);
        }
        // Taken before the removal, because the property that holds it is gone afterwards.
        HWND s = shadow();
        EXPECT_EQ(lv::AttachShadow(target(), 0, size), 0);
        EXPECT_FALSE(IsWindow(s));
        EXPECT_EQ(GetPropA(target(), lv::kShadowProperty), nullptr);
        EXPECT_EQ(GetPropA(target(), lv::kShadowProcProperty), nullptr);
        EXPECT_EQ(GetWindowLongA(target(), GWL_WNDPROC), original);
    }
    EXPECT_EQ(lv::AttachShadow(nullptr, 0, 5), 0);
}

TEST_F(ShadowOnScreen, HiddenWhileTheTargetIsHiddenMaximisedOrMinimised) {
    ASSERT_EQ(lv::AttachShadow(target(), 0, 5), 1);
    HWND s = shadow();
    ASSERT_TRUE(IsWindowVisible(s));
    // Each hiding step is followed by one that shows the target again, so every hidden state is
    // entered with the shadow visible.
    const struct { int command; bool shadowShown; } steps[] = {
        {SW_MAXIMIZE, false}, {SW_RESTORE, true}, {SW_MINIMIZE, false}, {SW_RESTORE, true},
        {SW_HIDE, false},     {SW_SHOWNA, true},
    };
    for (const auto& step : steps) {
        ShowWindow(target(), step.command);
        PumpMessages(100);
        EXPECT_EQ(IsWindowVisible(s) != FALSE, step.shadowShown) << "after ShowWindow " << step.command;
    }
    // Restored somewhere else: the shadow follows.
    SetWindowPos(target(), nullptr, 100, 120, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages(100);
    RECT r{};
    GetWindowRect(s, &r);
    EXPECT_EQ(r.left, 95);
    EXPECT_EQ(r.top, 115);
    EXPECT_EQ(r.right - r.left, 510);
    EXPECT_EQ(r.bottom - r.top, 310);
    // Pixel (350, 115) is the middle of the new top side, 100 + 250, in the outermost row, 120 -
    // 5. SideAlphas cannot be used here because it reads around kTarget.
    EXPECT_TRUE(WaitUntil([] { return std::abs(255 - GetGValue(ScreenPixel(350, 115)) - kBand5[0]) <= 3; }, 3000))
        << "drawn at the new place";
}

}  // namespace
