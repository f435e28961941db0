// Frame pacing of the real engine: a page that repaints on every animation frame is drawn
// at the "帧率" cap, its own clock runs in real time, and the decoded frames show the
// pixels the page drew.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "BrowserProbe.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "base/Handles.h"
#include "base/RunDirectory.h"
#include "settings/Settings.h"
#include "web/BridgeFunctions.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

// The row of 24 blocks takes 24 * 24 = 576 pixels, so the width must not fall below that or the
// upper bits would lie off the surface.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
// The page's script has the same 24 written into it as a literal, so both must change together.
constexpr int kBlock = 24;  // side of one bit of the numbers the page draws

// Every animation frame repaints the whole page; the top rows show the frame's
// requestAnimationFrame time in milliseconds as 24 blocks, bit i in block i (white 1).
const char kCounterPage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>html, body { margin: 0; height: 100%; overflow: hidden; background: #000; } canvas { display: block; }</style>
</head><body><canvas id="c"></canvas><script>
var c = document.getElementById('c'), g = c.getContext('2d');
c.width = innerWidth; c.height = innerHeight;
window.lvFrames = 0; window.lvLastTime = 0;
function blocks(value, row) {
  for (var bit = 0; bit < 24; ++bit) {
    g.fillStyle = (value >> bit) & 1 ? '#fff' : '#000';
    g.fillRect(bit * 24, row * 24, 24, 24);
  }
}
function draw(time) {
  ++window.lvFrames; window.lvLastTime = time;
  var t = time / 1000;
  g.fillStyle = 'hsl(' + ((t * 40) % 360) + ',70%,40%)';
  g.fillRect(0, 0, c.width, c.height);
  for (var i = 0; i < 30; ++i) {
    g.fillStyle = 'hsla(' + i * 12 + ',80%,60%,0.6)';
    g.beginPath(); g.arc(c.width / 2 + Math.cos(t + i) * c.width * 0.4, c.height / 2 + Math.sin(t * 1.3 + i) * c.height * 0.3, 30, 0, 7); g.fill();
  }
  g.fillStyle = '#000'; g.fillRect(0, 0, 24 * 24, 3 * 24);
  blocks(Math.floor(time) & 0xFFFFFF, 1);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>)PAGE";

// A still picture with fine detail in every channel, drawn once.
const char kStillPage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>html, body { margin: 0; height: 100%; overflow: hidden; background: #000; } canvas { display: block; }</style>
</head><body><canvas id="c"></canvas><script>
var c = document.getElementById('c'), g = c.getContext('2d');
c.width = innerWidth; c.height = innerHeight;
var image = g.createImageData(c.width, c.height);
for (var y = 0; y < c.height; ++y) for (var x = 0; x < c.width; ++x) {
  var i = (y * c.width + x) * 4;
  image.data[i] = x * 255 / c.width; image.data[i + 1] = y * 255 / c.height;
  image.data[i + 2] = ((x >> 4) + (y >> 4)) & 1 ? 220 : 40; image.data[i + 3] = 255;
}
g.putImageData(image, 0, 0);
window.lvDrawn = true;
</script></body></html>)PAGE";

std::string Weidong() { return lv::RunDirectory() + "\\weidong"; }

// The counter's starting point means nothing by itself; only the difference of two readings is
// used.
double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Collects six bits per character and gives out a byte whenever eight are there. For "MDE=" the
// values are 12, 3 and 4: after two characters there are 12 bits, the top eight are 48 ("0") and
// four remain; the third makes ten, which gives 49 ("1"). At most six bits wait between
// characters, so older bits shifted out of the buffer are no longer needed.
std::string Base64Decode(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const size_t value = kAlphabet.find(c);
        // Padding and line breaks are not in the alphabet and are passed over; the bits left at
        // the end are dropped.
        if (value == std::string::npos) continue;
        buffer = buffer << 6 | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// 0x00RRGGBB pixels of a PNG, decoded by GDI+.
std::vector<DWORD> DecodePng(const std::string& png, int& width, int& height) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    // An empty result means that decoding failed; width and height are then left as the caller set
    // them.
    std::vector<DWORD> pixels;
    lv::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, png.size()));
    if (!memory || png.empty()) return pixels;
    std::memcpy(GlobalLock(memory.get()), png.data(), png.size());
    GlobalUnlock(memory.get());
    lv::ComPtr<IStream> stream;
    // FALSE leaves the memory with its owner above. That owner is declared before the stream and
    // the image, so it is released after them, and GDI+ may still read from the stream as long as
    // the bitmap exists.
    CreateStreamOnHGlobal(memory.get(), FALSE, stream.put());
    GpBitmap* bitmap = nullptr;
    if (!stream || GdipCreateBitmapFromStream(stream.get(), &bitmap) != Ok) return pixels;
    // Takes over the bitmap here so that the early return below releases it too.
    lv::UniqueGpImage image(bitmap);
    UINT w = 0, h = 0;
    GdipGetImageWidth(bitmap, &w);
    GdipGetImageHeight(bitmap, &h);
    pixels.resize(static_cast<size_t>(w) * h);
    BitmapData data{};
    data.Width = w;
    data.Height = h;
    data.Stride = static_cast<INT>(w * 4);
    data.PixelFormat = PixelFormat32bppRGB;
    data.Scan0 = pixels.data();
    GpRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
    // With ImageLockModeUserInputBuf GDI+ writes straight into the vector, so size and stride must
    // describe it exactly: w * 4 bytes a row, without gaps.
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppRGB, &data) != Ok)
        return {};
    GdipBitmapUnlockBits(bitmap, &data);
    // The fourth byte of this format has no defined content and would spoil comparisons with
    // screen pixels.
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return pixels;
}

// Window, browser and pages are made once for the suite, and the frame rate set by one test
// carries over to the next. The first test has to run first, because it measures the rate from the
// settings before anything calls lvbSetFrameRate.
class FramePacing : public ::testing::Test {
protected:
    // The first frame rate comes from Settings.ini, as the program's start-up gives it.
    static void SetUpTestSuite() {
        lv::StartGdiPlus();
        // Must be written before the runtime starts, or the first case would not measure a rate
        // that came from the settings.
        lv::WriteSetting("帧率", "10");
        lv::InitBrowserRuntime();
        lvtest::Web();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "LvPacingHost";
        RegisterClassA(&wc);
        // The tests read pixels from the screen, so the window has to stay above others that could
        // cover it.
        host_ = CreateWindowExA(WS_EX_TOPMOST, "LvPacingHost", "pacing", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // WS_CLIPCHILDREN keeps the black background of this window from being painted over the
        // browser inside it.
        surface_ = CreateWindowExA(0, "LvPacingHost", "外形框1", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth,
                                   kHeight, host_, nullptr, GetModuleHandleA(nullptr), nullptr);
        lvtest::Web().CreateBrowser(surface_, kWidth, kHeight);
        // The result is not checked here; each test asserts that the browser window exists before
        // it uses it.
        lvtest::WaitUntil([] { return lvtest::Web().browserWindow() != nullptr; }, 30000, 50);
        Write("Counter", kCounterPage);
        Write("Still", kStillPage);
    }
    static void TearDownTestSuite() {
        // Destroying the host takes the surface with it. The messages pumped afterwards give the
        // browser time to close before its pages are deleted.
        if (host_) DestroyWindow(host_);
        lvtest::PumpMessages(300);
        lvtest::RemoveTree(Weidong());
        DeleteFileA(lv::SettingsPath().c_str());
    }
    static void Write(const std::string& folder, const char* page) {
        lvtest::MakeDirectories(Weidong() + "\\" + folder);
        lvtest::WriteFileBytes(Weidong() + "\\" + folder + "\\index.html", page);
    }
    // The requestAnimationFrame time the frame on screen shows; -1 when unreadable.
    static long long ShownPageTime() {
        POINT origin{0, 0};
        ClientToScreen(surface_, &origin);
        // One copy of the whole row, so all bits come from the same frame.
        const int y = origin.y + kBlock + kBlock / 2;
        // The line runs through the middle of the second row of blocks, 36 pixels below the top,
        // away from the edges that JPEG blurs.
        const std::vector<DWORD> row = lvtest::ScreenPixels(RECT{origin.x, y, origin.x + 24 * kBlock, y + 1});
        long long value = 0;
        for (int bit = 0; bit < 24; ++bit) {
            // Samples the centre of each block; bit 3, for example, is read at 3 * 24 + 12 = 84.
            const DWORD c = row[static_cast<size_t>(bit * kBlock + kBlock / 2)];
            const int level = static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
            // One grey block makes the whole number unreadable, since a single wrong bit could
            // shift the time by hours. Callers try again with a later frame.
            if (level > 80 && level < 170) return -1;  // neither white nor black
            // The page keeps 24 bits, so the number starts over after 16777216 ms, more than four
            // and a half hours, far longer than a measurement takes.
            if (level >= 170) value |= 1ll << bit;
        }
        return value;
    }
    struct Rates {
        double shown = 0;  // frames drawn a second
        double page = 0;   // animation frames the page ran a second
        double clock = 0;  // page time per real time, from the frames on screen
    };
    static Rates Measure(double seconds) {
        lvtest::PumpMessages(1500);  // settle at the rate
        const int shown0 = lvtest::BrowserFramesShown();
        const double pageFrames0 = std::atof(lvtest::EvaluateInMainFrame("window.lvFrames").c_str());
        long long pageTime0 = -1;
        double real0 = 0;
        // The clock is read just before the pixels in every attempt, so the time kept belongs to
        // the attempt that succeeded and not to the start of the waiting.
        lvtest::WaitUntil([&] { real0 = NowMs(); return (pageTime0 = ShownPageTime()) >= 0; }, 2000, 5);
        lvtest::PumpMessages(static_cast<DWORD>(seconds * 1000));
        long long pageTime1 = -1;
        double real1 = 0;
        lvtest::WaitUntil([&] { real1 = NowMs(); return (pageTime1 = ShownPageTime()) >= 0; }, 2000, 5);
        const int shown1 = lvtest::BrowserFramesShown();
        const double pageFrames1 = std::atof(lvtest::EvaluateInMainFrame("window.lvFrames").c_str());
        Rates rates;
        // Uses the time between the two readings and not the seconds asked for, since pumping and
        // waiting for a readable frame take longer than that.
        const double elapsed = (real1 - real0) / 1000.0;
        rates.shown = (shown1 - shown0) / elapsed;
        rates.page = (pageFrames1 - pageFrames0) / elapsed;
        // 6000 ms on the page in 6000 ms of real time give 1.0. An unreadable number gives 0,
        // which fails the caller's check.
        rates.clock = pageTime0 >= 0 && pageTime1 >= 0 ? static_cast<double>(pageTime1 - pageTime0) / (real1 - real0) : 0;
        return rates;
    }
    static HWND host_;
    static HWND surface_;
};
HWND FramePacing::host_ = nullptr;
HWND FramePacing::surface_ = nullptr;

TEST_F(FramePacing, FramesShownFollowTheCapAndThePageClockRealTime) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr) << "the engine never reported the browser";
    lvtest::Web().Load("Counter");
    // More than ten animation frames show that the page is loaded and running; measuring earlier
    // would count loading time as missing frames.
    ASSERT_TRUE(lvtest::WaitUntil(
        [] { return std::atof(lvtest::EvaluateInMainFrame("window.lvFrames").c_str()) > 10; }, 20000, 100));
    struct Case {
        int cap;
        bool fromSettings;
    };
    // The order matters: the first case calls no setter and sees the 10 from the settings, the
    // second then changes the rate while the page runs.
    for (const Case c : {Case{10, true}, Case{30, false}}) {
        SCOPED_TRACE(c.cap);
        if (!c.fromSettings) {
            EXPECT_EQ(lv::bridge::lvbSetFrameRate(c.cap), c.cap);
        }
        const Rates rates = Measure(6.0);
        std::printf("cap %d: %.1f frames shown a second, the page ran %.1f animation frames a second, page clock "
                    "%.3f x real time\n", c.cap, rates.shown, rates.page, rates.clock);
        // The tolerance grows with the cap: 9 to 11 frames at 10, 27 to 33 at 30.
        EXPECT_NEAR(rates.shown, c.cap, 0.1 * c.cap) << "frames shown a second";
        EXPECT_NEAR(rates.clock, 1.0, 0.05) << "the page's clock, as the frames on screen show it";
        // The page keeps its own pace: its animation frames are not held to the cap.
        EXPECT_GT(rates.page, c.cap * 1.2);
    }
    lvtest::SaveScreenshot("web-frame-counter");
    // The function returns the rate it really set, so 0 becomes 1 and 500 becomes 60.
    EXPECT_EQ(lv::bridge::lvbSetFrameRate(0), 1) << "held to 1...60";
    EXPECT_EQ(lv::bridge::lvbSetFrameRate(500), 60);
    // The browser outlives this test, so it is not left at the last limit tried.
    lv::bridge::lvbSetFrameRate(30);
}

// JPEG quality 75 of a picture with sharp edges: most pixels within a few levels.
constexpr int kJpegTolerance = 48;
constexpr double kMaxMeanError = 4.0;
// A share of all pixels: of 640 * 400 = 256000, at most 2560 may differ by more than the
// tolerance.
constexpr double kMaxShareBeyond = 0.01;

// At a low cap, right after an animated page: the last frame of a page that then stands
// still is the one on screen.
TEST_F(FramePacing, DecodedFramesShowThePixelsOfTheBrowsersPngScreenshot) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // At five frames a second the gaps are 200 ms long, so the still page's only drawing easily
    // falls between two frames. If that last change were lost, the animated page would stay on
    // screen.
    lv::bridge::lvbSetFrameRate(5);
    lvtest::Web().Load("Counter");
    lvtest::PumpMessages(1500);
    lvtest::Web().Load("Still");
    // The script sets the flag after putImageData, so the canvas holds the complete picture by
    // then, though the screen may not show it yet.
    ASSERT_TRUE(lvtest::WaitUntil(
        [] { return lvtest::EvaluateInMainFrame("window.lvDrawn === true") == "true"; }, 20000, 100));
    lvtest::PumpMessages(1500);
    // PNG is lossless, so the canvas gives the exact pixels to hold the JPEG frames against.
    const std::string url = lvtest::EvaluateInMainFrame("document.getElementById('c').toDataURL('image/png')");
    ASSERT_EQ(url.rfind("data:image/png;base64,", 0), 0u) << url.substr(0, 60);
    int w = 0, h = 0;
    // The prefix checked above is 22 characters long; the Base64 text starts right after it.
    const std::vector<DWORD> png = DecodePng(Base64Decode(url.substr(22)), w, h);
    // Both sizes must match before the comparison, because one index is used for both pixel
    // arrays, row by row.
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    POINT origin{0, 0};
    ClientToScreen(surface_, &origin);
    const std::vector<DWORD> shown = lvtest::ScreenPixels(RECT{origin.x, origin.y, origin.x + kWidth, origin.y + kHeight});
    lvtest::SaveScreenshot("web-decoded-still");
    double total = 0;
    size_t beyond = 0;
    for (size_t i = 0; i < png.size(); ++i) {
        const int d = lvtest::ChannelDifference(png[i], shown[i]);
        total += d;
        // The mean alone would hide a small area that is badly wrong, such as a strip left from
        // the page before, so pixels far off are counted separately.
        if (d > kJpegTolerance) ++beyond;
    }
    const double mean = total / static_cast<double>(png.size());
    const double share = static_cast<double>(beyond) / static_cast<double>(png.size());
    std::printf("decoded frame against the PNG: mean difference %.2f, %.3f %% beyond %d\n", mean, share * 100,
                kJpegTolerance);
    EXPECT_LE(mean, kMaxMeanError);
    EXPECT_LE(share, kMaxShareBeyond);
    lv::bridge::lvbSetFrameRate(30);
}

}  // namespace
