// The engine through its exports only, with real decoding under Wine.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EngineApi.h"
#include "TestSupport.h"
#include "VideoClips.h"

using namespace lvtest;

namespace {

// What the callbacks have reported. They are plain functions that write to the one global log, so
// SetUp replaces it for every test and must then fill in `thread`: left at 0, it would make each
// callback look like one from a foreign thread.
struct EventLog {
    int ready = 0;
    int statusShowing = 0;
    int progress = 0;
    std::vector<std::string> missing;
    bool offThread = false;  // any callback not on the creating thread
    DWORD thread = 0;
    // Only ever sets the flag, so one stray callback at any time in a test is still seen by
    // TearDown.
    void Check() {
        if (GetCurrentThreadId() != thread) offThread = true;
    }
};
EventLog g_log;

void __stdcall OnProgress(int, int, int) { g_log.Check(); g_log.progress++; }
void __stdcall OnStatus(int, int error) {
    g_log.Check();
    // Only events with error 0 are counted; an event with another value leaves no trace but the
    // thread check.
    if (error == 0) g_log.statusShowing++;
}
void __stdcall OnReady() { g_log.Check(); g_log.ready++; }
void __stdcall OnCodecMissing(const char* name) {
    g_log.Check();
    // A null name is kept as an empty string, so that the event itself still counts.
    g_log.missing.push_back(name ? name : "");
}

long ThreadCount() {
    long count = 0;
    // This kind of snapshot lists the threads of the whole system whatever process id is passed,
    // hence the comparison of owners below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize has been set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

long HandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    // Signed, so that a later count minus an earlier one can go below zero when handles were given
    // back.
    return static_cast<long>(count);
}

long PrivateKb() {
    // PrivateUsage exists only in the extended structure; the size passed with the call tells the
    // system which of the two it is filling.
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return static_cast<long>(counters.PrivateUsage / 1024);
}

// The size of the bars clips, so in a parent of this size their pixels map one to one.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A region of the screen reduced to one number, to tell whether the picture moves.
unsigned long long RegionHash(int left, int top, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height puts the top row first. At 32 bits a pixel the rows have no padding, so
    // width * height * 4 bytes are the whole picture.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    // GDI may batch the BitBlt; the bits may be read directly only after this.
    GdiFlush();
    unsigned long long hash = 1469598103934665603ull;
    auto* pixels = static_cast<const unsigned char*>(bits);
    // Each byte is mixed in before the multiplication, so the order of the pixels counts too. The
    // result means something only next to another one from this function for the same region.
    for (int i = 0; i < width * height * 4; ++i) hash = (hash ^ pixels[i]) * 1099511628211ull;
    // A bitmap has to be out of the device context before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return hash;
}

// Gives each test a fresh player, h_, in a borderless topmost window at the screen's origin.
// Client and screen coordinates are therefore the same, and tests can read the picture with
// ScreenPixel. Derived fixtures that want another size set parentWidth_ and parentHeight_ before
// they call EngineTest::SetUp, which uses them for both the parent and the player.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(api_.Load()) << "APlayerCaller.dll or one of its exports is missing";
        // Before Create, which is handed the callbacks: from then on they may write to the log.
        g_log = EventLog{};
        g_log.thread = GetCurrentThreadId();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "EngineTestParent";
        // White, so that a place the player left unpainted differs from both the black bands and
        // the bars.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(WS_EX_TOPMOST, "EngineTestParent", "engine test", WS_POPUP | WS_VISIBLE, 0, 0,
                                  parentWidth_, parentHeight_, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(parent_, nullptr);
        h_ = api_.Create(parent_, 0, 0, parentWidth_, parentHeight_, OnProgress, OnStatus, OnReady, 0, 0, 0,
                         OnCodecMissing, 0);
        ASSERT_NE(h_, 0);
        PumpMessages(100);
    }
    void TearDown() override {
        // The player goes first, while its parent window still exists. Both checks matter because
        // TearDown also runs after SetUp stopped at a failed assertion, when either may be unset.
        if (h_) api_.Destroy(h_);
        if (parent_) DestroyWindow(parent_);
        // Lets late messages run their callbacks before the thread check is read.
        PumpMessages(50);
        EXPECT_FALSE(g_log.offThread) << "a callback ran on another thread";
    }

    // Wants both events, in either order, counted since the counters were last zeroed.
    bool WaitReady(DWORD ms = 20000) {
        return WaitUntil([] { return g_log.ready > 0 && g_log.statusShowing > 0; }, ms);
    }
    bool OpenAndWait(const std::string& clip) {
        // Zeroed before the open, or the events of an earlier file would end the wait at once.
        // `missing` is left as it is.
        g_log.ready = g_log.statusShowing = 0;
        // An empty name means that the clip was not made, and counts as a failure to open.
        if (clip.empty() || api_.OpenA(h_, clip.c_str()) == 0) return false;
        if (!WaitReady()) return false;
        PumpMessages(400);  // a few frames
        return true;
    }

    EngineApi api_;
    HWND parent_ = nullptr;
    int parentWidth_ = kWidth;
    int parentHeight_ = kHeight;
    // 0 stands for no player, as in what Create returns on failure.
    int h_ = 0;
};

// SMPTE bars at 75 %: the centres of four of the seven top bars.
struct Bar { int index; COLORREF colour; const char* name; };
// The index counts the bars from 0 at the left; 191 is 75 % of 255.
const Bar kBars[] = {
    {1, RGB(191, 191, 0), "yellow"}, {2, RGB(0, 191, 191), "cyan"},
    {4, RGB(191, 0, 191), "magenta"}, {6, RGB(0, 0, 191), "blue"},
};

// The centre of bar i of seven lies (2i + 1) / 14 of the way across. At left 0 and width 320,
// yellow (1) is read at 3 * 320 / 14 = 68 and blue (6) at 13 * 320 / 14 = 297. The default row
// suits a picture 240 high; callers with another height pass their own, such as 120 for 480. The
// tolerance of 40 a channel allows for lossy coding and colour conversion.
void ExpectBars(int left, int width, const std::string& what, int y = 60) {
    for (const Bar& bar : kBars) {
        int x = left + (2 * bar.index + 1) * width / 14;
        COLORREF seen = ScreenPixel(x, y);
        EXPECT_TRUE(ColourNear(seen, bar.colour, 40))
            << what << ": " << bar.name << " bar at x=" << x << " shows " << std::hex << seen;
    }
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Format { const char* name; const char* clip; };

class EngineFormatTest : public EngineTest, public ::testing::WithParamInterface<Format> {};

TEST_P(EngineFormatTest, PlaysAndShowsTheBars) {
    const Format& format = GetParam();
    std::string clip = Clip(format.clip);
    ASSERT_FALSE(clip.empty()) << "ffmpeg did not make " << format.clip;
    ASSERT_EQ(api_.OpenA(h_, clip.c_str()), 1);
    // Kept in a variable instead of asserted at once, so that the screenshot is also taken when
    // the events did not come.
    bool ready = WaitReady();
    SaveScreenshot(std::string("video-engine-") + format.name + "-open");
    ASSERT_TRUE(ready) << "no ready/status event for " << format.name << ": ready " << g_log.ready << " showing "
                       << g_log.statusShowing << " size " << api_.GetVideoWidth(h_) << "x" << api_.GetVideoHeight(h_)
                       << " state " << api_.GetState(h_) << " position " << api_.GetPosition(h_);
    PumpMessages(500);
    SaveScreenshot(std::string("video-engine-") + format.name);
    EXPECT_TRUE(g_log.missing.empty());
    EXPECT_EQ(api_.GetVideoWidth(h_), 320);
    EXPECT_EQ(api_.GetVideoHeight(h_), 240);
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_PLAYING);
    ExpectBars(0, kWidth, format.name);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EngineFormatTest,
    ::testing::Values(Format{"h264_aac_mp4", "bars-h264.mp4"}, Format{"hevc_mkv", "bars-hevc.mkv"},
                      Format{"hevc_mp4", "bars-hevc.mp4"}, Format{"vp9_opus_webm", "bars-vp9.webm"},
                      Format{"mpeg4_avi", "bars-mpeg4.avi"}, Format{"wmv2_wma", "bars-wmv2.wmv"},
                      Format{"wmv3_wma", "bars-wmv3.wmv"},
                      Format{"mpeg2_ps", "bars-mpeg2.mpg"},
                      Format{"mjpeg_avi", "bars-mjpeg.avi"}, Format{"av1_opus_mkv", "bars-av1.mkv"},
                      Format{"mpeg2_ts", "bars-mpeg2.ts"}, Format{"h264_ac3_m2ts", "bars-h264.m2ts"},
                      Format{"flv1_mp3_flv", "bars-flv1.flv"}, Format{"realvideo_rm", "bars-rv20.rm"},
                      Format{"theora_vorbis_ogg", "bars-theora.ogg"}, Format{"mpeg1_mpg", "bars-mpeg1.mpg"},
                      Format{"hevc_main10_mkv", "bars-hevc10.mkv"}, Format{"h264_444_mp4", "bars-h264-444.mp4"},
                      Format{"h264_422_mp4", "bars-h264-422.mp4"},
                      // Not in this FFmpeg build: through DirectShow.
                      Format{"ffv1_avi_directshow", "bars-ffv1.avi"}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, EventsComeInOrderOnTheCreatingThread) {
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    EXPECT_EQ(g_log.ready, 1);
    // With the 400 ms in OpenAndWait this stays inside the 3 s clip, so a second ready could not
    // be put down to looping.
    PumpMessages(1200);
    EXPECT_GT(g_log.progress, 0);
    EXPECT_EQ(g_log.ready, 1) << "ready is raised once per open";
}

TEST_F(EngineTest, PauseHoldsThePictureAndPlayResumes) {
    ASSERT_TRUE(OpenAndWait(Clip("moving.mp4")));
    // Takes the picture at the call as reference and returns as soon as another one is seen. While
    // paused the expected answer is false, so that call lasts its full 1200 ms.
    auto changesWithin = [](DWORD ms) {
        unsigned long long first = RegionHash(0, 0, kWidth, kHeight);
        return WaitUntil([&] { return RegionHash(0, 0, kWidth, kHeight) != first; }, ms, 40);
    };
    EXPECT_TRUE(changesWithin(1500)) << "picture does not move while playing";
    ASSERT_EQ(api_.Pause(h_), 1);
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_PAUSED);
    // Frames already on their way to the screen may still arrive; position and reference picture
    // are taken after them.
    PumpMessages(300);
    int positionAtPause = api_.GetPosition(h_);
    EXPECT_FALSE(changesWithin(1200)) << "picture changes while paused";
    EXPECT_NEAR(api_.GetPosition(h_), positionAtPause, 80);
    ASSERT_EQ(api_.Play(h_), 1);
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_PLAYING);
    EXPECT_TRUE(changesWithin(1500)) << "picture does not move after play";
}

// A paused player holds no sound client (Wine's sound timer thread goes with it) and no
// progress timer, and play takes them again with the picture moving; cycles of it leave
// threads and handles flat.
TEST_F(EngineTest, PauseLetsTheSoundDeviceGoAndPlayTakesItBack) {
    ASSERT_TRUE(OpenAndWait(Clip("moving.mp4")));
    PumpMessages(500);
    // The count with the sound running. The test sees the sound client go and come only through
    // this number of threads.
    long playing = ThreadCount();
    ASSERT_EQ(api_.Pause(h_), 1);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() < playing; }, 3000))
        << "threads while paused stay at " << ThreadCount();
    // The count at rest, which `cycle` below also uses to tell one state from the other.
    long paused = ThreadCount();
    int progressAtPause = g_log.progress;
    PumpMessages(1200);
    EXPECT_EQ(g_log.progress, progressAtPause) << "a paused player still reports progress on its timer";
    ASSERT_EQ(api_.Play(h_), 1);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() > paused; }, 3000)) << "no sound client after play";
    EXPECT_TRUE(WaitUntil([&] { return g_log.progress > progressAtPause; }, 3000)) << "no progress after play";
    unsigned long long first = RegionHash(0, 0, kWidth, kHeight);
    EXPECT_TRUE(WaitUntil([&] { return RegionHash(0, 0, kWidth, kHeight) != first; }, 1500, 40))
        << "picture does not move after play";
    int before = api_.GetPosition(h_);
    PumpMessages(600);
    // About 600 ms should have passed; half of that is enough, to allow for the sound device
    // starting again.
    EXPECT_GT(api_.GetPosition(h_) - before, 300) << "position does not advance after play";

    // Waits for the count to fall after each pause and to rise after each play, so that every
    // round really gives the device up and takes it again. Without the waits a quick pause and
    // play could overlap. A wait that runs out is not a failure here; the totals afterwards
    // decide.
    auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            api_.Pause(h_);
            WaitUntil([&] { return ThreadCount() <= paused; }, 3000);
            api_.Play(h_);
            WaitUntil([&] { return ThreadCount() > paused; }, 3000);
        }
    };
    // A few rounds before measuring, so that what is set up once and kept does not count as
    // growth.
    cycle(3);
    long threads = ThreadCount(), handles = HandleCount();
    cycle(30);
    // One thread lost in each round would show as 30 against the 2 allowed, and one handle as 30
    // against 10.
    EXPECT_LE(ThreadCount() - threads, 2) << "threads " << threads << " -> " << ThreadCount();
    EXPECT_LE(HandleCount() - handles, 10) << "handles " << handles << " -> " << HandleCount();
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_PLAYING);
}

TEST_F(EngineTest, LoopsAtTheEndOfTheFile) {
    ASSERT_TRUE(OpenAndWait(Clip("redblue.mp4")));
    // Red for 0.6 s, blue for 0.6 s: after the end red must come back, more than once.
    int redAfterBlue = 0;
    bool sawBlue = false;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 4500) {
        COLORREF seen = ScreenPixel(kWidth / 2, kHeight / 2);
        if (ColourNear(seen, RGB(0, 0, 255), 60)) sawBlue = true;
        // Counts only a red that follows a blue, so the first pass adds nothing, and clearing
        // sawBlue keeps one stretch of red, sampled about every 30 ms, from counting twice. The
        // file lasts 1.2 s, so 4.5 s have room for three returns; two are asked for.
        if (ColourNear(seen, RGB(255, 0, 0), 60) && sawBlue) {
            ++redAfterBlue;
            sawBlue = false;
        }
        PumpMessages(30);
    }
    EXPECT_GE(redAfterBlue, 2);
    EXPECT_EQ(g_log.ready, 1) << "looping opened the file again";
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_PLAYING);
    // The position starts again with each pass: summed over the loops it would be beyond 4000 by
    // now.
    EXPECT_LT(api_.GetPosition(h_), 1300);
}

TEST_F(EngineTest, CloseThenOpenAnotherFileOnTheSameInstance) {
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    api_.Close(h_);
    // Checked with no pumping in between, so the state and duration must be reset by the time
    // Close returns.
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_IDLE);
    EXPECT_EQ(api_.GetDuration(h_), 0);
    ASSERT_TRUE(OpenAndWait(Clip("green.mp4")));
    EXPECT_TRUE(ColourNear(ScreenPixel(kWidth / 2, kHeight / 2), RGB(0, 192, 0), 40));
    // And straight from one file to the next, without a close.
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    ExpectBars(0, kWidth, "reopened");
}

// One decode on three monitors: more displays show the same pictures, one as large as
// the first (its picture is the first's) and one at its own size, and each goes again
// without touching the others.
TEST_F(EngineTest, MoreDisplaysShowTheSameFileEachAtItsOwnSize) {
    // `row` is the screen row where the bars are read: 60 in a picture 240 high, 30 in one of 120.
    struct Extra { int left, width, height, row; HWND window = nullptr; int display = 0; };
    // Placed to the right of the parent with gaps of 20 pixels, at 340 and 680. The desktop must
    // be at least 680 + 160 = 840 pixels wide for all three to be readable.
    Extra extras[] = {{kWidth + 20, kWidth, kHeight, 60}, {2 * kWidth + 40, kWidth / 2, kHeight / 2, 30}};
    for (Extra& e : extras) {
        e.window = CreateWindowExA(WS_EX_TOPMOST, "EngineTestParent", "another monitor", WS_POPUP | WS_VISIBLE, e.left,
                                   0, e.width, e.height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(e.window, nullptr);
        // Added while no file is open, so the open further down has to reach displays that were
        // there before it.
        e.display = api_.AddDisplay(h_, e.window, 0, 0, e.width, e.height);
        ASSERT_NE(e.display, 0);
    }
    // An unknown player gets no display, though the window given is a good one.
    EXPECT_EQ(api_.AddDisplay(12345, extras[0].window, 0, 0, kWidth, kHeight), 0);
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    ExpectBars(0, kWidth, "first display");
    for (const Extra& e : extras) ExpectBars(e.left, e.width, "display " + std::to_string(e.width), e.row);
    // Held, a covered display paints the held picture again.
    api_.Pause(h_);
    PumpMessages(200);
    // The display is the only child of the test's window. Invalidating it asks for a paint while
    // no new frame is coming, so the picture must come from what is held.
    InvalidateRect(GetWindow(extras[0].window, GW_CHILD), nullptr, FALSE);
    PumpMessages(200);
    ExpectBars(extras[0].left, kWidth, "same-size display repainted while paused");
    for (const Extra& e : extras) {
        EXPECT_EQ(api_.RemoveDisplay(h_, e.display), 1);
        EXPECT_EQ(GetWindow(e.window, GW_CHILD), nullptr) << "the display window stayed";
        // A display can be removed once; the same number is refused afterwards.
        EXPECT_EQ(api_.RemoveDisplay(h_, e.display), 0);
    }
    api_.Play(h_);
    PumpMessages(300);
    // Still on screen after both removals, and playing again.
    ExpectBars(0, kWidth, "first display, the others gone");
    for (const Extra& e : extras) DestroyWindow(e.window);
}

TEST_F(EngineTest, OpensAChinesePathInTheAnsiCodePage) {
    TempDirectory folder;
    std::string path = folder / "\xBA\xA3\xC0\xCB \xB2\xCA\xCC\xF5.mp4";  // 海浪 彩条.mp4 in GBK
    ASSERT_TRUE(CopyFileA(Clip("bars-h264.mp4").c_str(), path.c_str(), FALSE));
    ASSERT_TRUE(OpenAndWait(path));
    ExpectBars(0, kWidth, "Chinese path");
    // `folder` is destroyed at the end of this body, before TearDown destroys the player, so the
    // file is closed here first.
    api_.Close(h_);
}

// A clip in a window of another shape, with the places to look at worked out beforehand. Filling
// the 480x240 window with a 4:3 clip takes the full width, so the bars span 0 to 480; fitting it
// gives 240 * 4 / 3 = 320, starting at (480 - 320) / 2 = 80. Filling 320x240 with 21:9 gives 240 *
// 21 / 9 = 560, starting at (320 - 560) / 2 = -120.
struct ScalingCase {
    const char* name;
    const char* clip;
    int windowWidth, windowHeight;
    const char* scaling;  // null: the default
    int barsLeft, barsWidth, barsRow;  // where the full-width bars land on screen
    POINT black[2];                      // bands, or {-1, -1}
    POINT picture[2];                    // edges that must show the picture
    bool directShow = false;             // through the DirectShow graph (test-only switch)
};

class EngineScalingTest : public EngineTest, public ::testing::WithParamInterface<ScalingCase> {
protected:
    // The size and the environment variable have to be in place before the base class loads the
    // engine and creates the player.
    void SetUp() override {
        parentWidth_ = GetParam().windowWidth;
        parentHeight_ = GetParam().windowHeight;
        if (GetParam().directShow) SetEnvironmentVariableA("LUMIVANE_VIDEO_PATH", "directshow");
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Null deletes the variable, so that later tests in this process do not inherit the
        // switch. It goes after the player is destroyed.
        SetEnvironmentVariableA("LUMIVANE_VIDEO_PATH", nullptr);
    }
};

TEST_P(EngineScalingTest, KeepsTheShapeFillingOrFitting) {
    const ScalingCase& c = GetParam();
    // Null leaves the option untouched, and those cases then expect the picture to fill the
    // window.
    if (c.scaling) {
        ASSERT_EQ(api_.SetConfigA(h_, APLAYER_OPTION_SCALING, c.scaling), 1);
    }
    ASSERT_TRUE(OpenAndWait(Clip(c.clip)));
    SaveScreenshot(std::string("video-engine-scaling-") + c.name);
    for (const POINT& p : c.black) {
        if (p.x < 0) continue;
        EXPECT_TRUE(ColourNear(ScreenPixel(p.x, p.y), RGB(0, 0, 0), 8)) << c.name << " band at " << p.x << "," << p.y;
    }
    for (const POINT& p : c.picture) {
        EXPECT_FALSE(ColourNear(ScreenPixel(p.x, p.y), RGB(0, 0, 0), 30))
            << c.name << " no picture at " << p.x << "," << p.y;
    }
    for (const Bar& bar : kBars) {
        // For 21:9 filling 320 pixels: yellow at -120 + 3 * 560 / 14 = 0 and blue at -120 + 13 *
        // 560 / 14 = 400 are skipped, while cyan at 80 and magenta at 240 are checked. The margin
        // of 4 keeps the reading off the window's edge.
        int x = c.barsLeft + (2 * bar.index + 1) * c.barsWidth / 14;
        if (x < 4 || x >= c.windowWidth - 4) continue;  // cropped away
        COLORREF seen = ScreenPixel(x, c.barsRow);
        EXPECT_TRUE(ColourNear(seen, bar.colour, 40))
            << c.name << ": " << bar.name << " bar at x=" << x << " shows " << std::hex << seen;
    }
}

// A 4:3 clip in a 2:1 window and a 21:9 clip in a 4:3 window.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EngineScalingTest,
    ::testing::Values(
        ScalingCase{"fill_4_3", "bars-h264.mp4", 480, 240, nullptr, 0, 480, 30, {{-1, -1}, {-1, -1}},
                    {{5, 30}, {474, 30}}},
        ScalingCase{"fit_4_3", "bars-h264.mp4", 480, 240, APLAYER_SCALING_FIT, 80, 320, 60, {{20, 120}, {460, 120}},
                    {{85, 60}, {394, 60}}},
        ScalingCase{"fill_21_9", "bars-21x9.mp4", 320, 240, APLAYER_SCALING_FILL, -120, 560, 60,
                    {{-1, -1}, {-1, -1}}, {{160, 3}, {315, 60}}},
        ScalingCase{"fit_21_9", "bars-21x9.mp4", 320, 240, APLAYER_SCALING_FIT, 0, 320, 80, {{160, 20}, {160, 225}},
                    {{5, 80}, {315, 80}}},
        ScalingCase{"directshow_fill_4_3", "bars-h264.mp4", 480, 240, nullptr, 0, 480, 30, {{-1, -1}, {-1, -1}},
                    {{5, 30}, {474, 30}}, true},
        ScalingCase{"directshow_fit_4_3", "bars-h264.mp4", 480, 240, APLAYER_SCALING_FIT, 80, 320, 60,
                    {{20, 120}, {460, 120}}, {{85, 60}, {394, 60}}, true},
        ScalingCase{"directshow_fill_21_9", "bars-21x9.mp4", 320, 240, APLAYER_SCALING_FILL, -120, 560, 60,
                    {{-1, -1}, {-1, -1}}, {{160, 3}, {315, 60}}, true},
        ScalingCase{"directshow_fit_21_9", "bars-21x9.mp4", 320, 240, APLAYER_SCALING_FIT, 0, 320, 80,
                    {{160, 20}, {160, 225}}, {{5, 80}, {315, 80}}, true}),
    [](const ::testing::TestParamInfo<ScalingCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ScalingOptionTakesOnlyItsTwoValues) {
    EXPECT_STREQ(api_.GetConfigA(h_, APLAYER_OPTION_SCALING), APLAYER_SCALING_FILL);
    EXPECT_EQ(api_.SetConfigA(h_, APLAYER_OPTION_SCALING, "stretch"), 0);
    EXPECT_EQ(api_.SetConfigA(h_, APLAYER_OPTION_SCALING, APLAYER_SCALING_FIT), 1);
    EXPECT_STREQ(api_.GetConfigA(h_, APLAYER_OPTION_SCALING), APLAYER_SCALING_FIT);
}

// Twice the clip's size in both directions and of the same shape, so the picture is enlarged with
// neither bands nor cropping.
class ScaledEngineTest : public EngineTest {
protected:
    void SetUp() override {
        parentWidth_ = 640;
        parentHeight_ = 480;
        EngineTest::SetUp();
    }
};

TEST_F(ScaledEngineTest, EnlargesToFillTheDisplay) {
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    SaveScreenshot("video-engine-scaled");
    // Row 120 is the usual row 60 at double height.
    ExpectBars(0, 640, "twice the size", 120);
    // Picture down to the bottom edge, not the parent window's white ground.
    EXPECT_FALSE(ColourNear(ScreenPixel(40, 476), RGB(0xFF, 0xFF, 0xFF), 8));
    EXPECT_FALSE(ColourNear(ScreenPixel(600, 20), RGB(0, 0, 0), 30)) << "not scaled to the full width";
}

TEST_F(EngineTest, GettersAndOptions) {
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_IDLE);
    EXPECT_NE(api_.GetWindow(h_), nullptr);
    // The player's window must be a direct child of the window given to Create.
    EXPECT_EQ(GetParent(api_.GetWindow(h_)), parent_);
    EXPECT_STRNE(api_.GetVersion(h_), "");
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    EXPECT_NEAR(api_.GetDuration(h_), 3000, 150);
    EXPECT_EQ(api_.GetBufferProgress(h_), 100);
    EXPECT_EQ(api_.IsSeeking(h_), 0);
    api_.SetVolume(h_, 37);
    EXPECT_EQ(api_.GetVolume(h_), 37);
    // Too large a volume is clamped, not refused: 250 reads back as 100.
    api_.SetVolume(h_, 250);
    EXPECT_EQ(api_.GetVolume(h_), 100);
    EXPECT_EQ(api_.SetPosition(h_, 2000), 1);
    PumpMessages(300);
    // The clip plays on from 2000 during the 300 ms and its end at 3000 is not reached; the slack
    // below 2000 allows the seek to land a little early.
    EXPECT_GE(api_.GetPosition(h_), 1900);

    // The options answer in different ways: 119 has a value before anyone sets it, 9999 gives
    // null, 612 returns what was written, and 601 refuses the write and keeps its "0".
    EXPECT_STREQ(api_.GetConfigA(h_, 119), "1");
    EXPECT_EQ(api_.GetConfigA(h_, 9999), nullptr);
    api_.SetConfigA(h_, 612, "overlay");
    EXPECT_STREQ(api_.GetConfigA(h_, 612), "overlay");
    EXPECT_STREQ(api_.GetConfigA(h_, 601), "0");
    EXPECT_EQ(api_.SetConfigA(h_, 601, "1"), 0) << "availability of the group is not the caller's to set";
    EXPECT_STREQ(api_.GetConfigA(h_, 601), "0");
}

TEST_F(EngineTest, UnknownHandlesAreIgnored) {
    // The numbers used here must not be that of h_, the one player alive.
    EXPECT_EQ(api_.OpenA(12345, "x.mp4"), 0);
    EXPECT_EQ(api_.GetState(0), 0);
    EXPECT_EQ(api_.GetConfigA(7, 119), nullptr);
    EXPECT_EQ(api_.Destroy(99), 0);
}

// With `create` false nothing is written, so the path names a file that does not exist and
// `content` is ignored.
struct BadInput { const char* name; const char* content; bool create; };

class EngineBadInputTest : public EngineTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(EngineBadInputTest, FailsCleanlyAndStaysUsable) {
    TempDirectory folder;
    std::string path = folder / GetParam().name;
    if (GetParam().create) {
        ASSERT_TRUE(WriteFileBytes(path, GetParam().content));
    }
    DWORD start = GetTickCount();
    EXPECT_EQ(api_.OpenA(h_, path.c_str()), 0);
    EXPECT_LT(GetTickCount() - start, 10000u);
    // Time for an event that comes late: a refused open must stay silent, with neither ready nor a
    // missing codec.
    PumpMessages(500);
    EXPECT_EQ(g_log.ready, 0);
    EXPECT_TRUE(g_log.missing.empty());
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_IDLE);
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4"))) << "instance unusable after a bad file";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EngineBadInputTest,
    ::testing::Values(BadInput{"missing.mp4", "", false}, BadInput{"notes.mp4", "These are not the frames.\r\n", true},
                      BadInput{"empty.mp4", "", true},
                      BadInput{"fake.mkv", "\x1A\x45\xDF\xA3 broken matroska", true},
                      BadInput{"\xC3\xBB\xD3\xD0.avi", "RIFF\x04\x00\x00\x00" "AVI ", true}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return "case" + std::to_string(info.index); });

// `codec` is the exact name that the callback has to receive for this clip.
struct Undecodable { const char* name; const char* clip; const char* codec; };

class EngineMissingDecoderTest : public EngineTest, public ::testing::WithParamInterface<Undecodable> {};

TEST_P(EngineMissingDecoderTest, NamesTheCodecAndStaysUsable) {
    const Undecodable& c = GetParam();
    std::string clip = Clip(c.clip);
    ASSERT_FALSE(clip.empty());
    // The open itself succeeds; that no decoder exists is told only by the callback.
    EXPECT_EQ(api_.OpenA(h_, clip.c_str()), 1);
    ASSERT_TRUE(WaitUntil([] { return !g_log.missing.empty(); }, 15000)) << "no missing-decoder event";
    // Compares the whole list, so a second event for the same file fails too.
    EXPECT_EQ(g_log.missing, std::vector<std::string>{c.codec});
    EXPECT_EQ(g_log.ready, 0);
    EXPECT_EQ(api_.GetState(h_), APLAYER_STATE_IDLE);
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4")));
    ExpectBars(0, kWidth, "after the missing decoder");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, EngineMissingDecoderTest,
    ::testing::Values(
        Undecodable{"avi_with_sound", "unknown-fourcc.avi", "LVZ1"},
        Undecodable{"avi_silent", "unknown-fourcc-silent.avi", "QQ42"},
        // FFmpeg reads the container, and its codec id names what nobody decodes.
        Undecodable{"ts_named_by_ffmpeg", "avs2-claim.ts", "AVS2"}),
    [](const ::testing::TestParamInfo<Undecodable>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, TwoHundredOpenCloseCyclesLeaveResourcesFlat) {
    std::string clip = Clip("tiny.mp4");
    ASSERT_FALSE(clip.empty());
    // Pumps once and closes without waiting for ready, so Close has to cope with a file that has
    // only just been opened. ADD_FAILURE does not leave the function, hence the return, which ends
    // the round at the first failed open.
    auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (api_.OpenA(h_, clip.c_str()) != 1) {
                ADD_FAILURE() << "open failed in cycle " << i;
                return;
            }
            PumpMessages();
            api_.Close(h_);
        }
    };
    auto handles = [] {
        DWORD count = 0;
        GetProcessHandleCount(GetCurrentProcess(), &count);
        return static_cast<long>(count);
    };
    auto memory = [] {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
        return static_cast<long>(counters.PrivateUsage / 1024);
    };
    // Ten rounds load what the process keeps for good, so the numbers taken next are a settled
    // base.
    cycle(10);
    long threadsBefore = ThreadCount();
    long handlesBefore = handles(), memoryBefore = memory();
    // GDI and USER objects are not part of the process's handle count, so they are measured
    // separately.
    long gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    long userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    cycle(200);
    PumpMessages(200);
    EXPECT_LE(ThreadCount() - threadsBefore, 2) << "threads " << threadsBefore << " -> " << ThreadCount();
    // One handle lost in each cycle would be 200, ten times the limit.
    EXPECT_LE(handles() - handlesBefore, 20) << "handles " << handlesBefore << " -> " << handles();
    // 12 MB over 200 cycles allows about 61 KB a cycle, which is room for heap noise.
    EXPECT_LE(memory() - memoryBefore, 12 * 1024) << "private KB " << memoryBefore << " -> " << memory();
    EXPECT_LE(static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) - gdiBefore, 5);
    EXPECT_LE(static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) - userBefore, 5);
}

struct SoundOnly { const char* name; const char* clip; };

class EngineSoundOnlyTest : public EngineTest, public ::testing::WithParamInterface<SoundOnly> {};

TEST_P(EngineSoundOnlyTest, PlaysOnBlackWithTheClockRunning) {
    ASSERT_TRUE(OpenAndWait(Clip(GetParam().clip)));
    // No picture means width 0, and the test goes by that.
    EXPECT_EQ(api_.GetVideoWidth(h_), 0);
    // The parent is painted white, so black here must come from the player.
    EXPECT_TRUE(ColourNear(ScreenPixel(kWidth / 2, kHeight / 2), RGB(0, 0, 0), 8)) << "picture not black";
    int before = api_.GetPosition(h_);
    PumpMessages(1000);
    // Without frames the position can advance only with the clock; 700 of the 1000 ms is the least
    // accepted.
    EXPECT_GT(api_.GetPosition(h_) - before, 700) << "position does not advance";
    EXPECT_NEAR(api_.GetDuration(h_), 4000, 150);
}

INSTANTIATE_TEST_SUITE_P(Clips, EngineSoundOnlyTest,
                         ::testing::Values(SoundOnly{"mp3", "tone.mp3"}, SoundOnly{"wav", "tone.wav"}),
                         [](const ::testing::TestParamInfo<SoundOnly>& info) { return std::string(info.param.name); });

// Damaged and hostile files, made from good clips: each plays what it can or fails to open
// within 5 s, and the process stays small and usable.
struct DamagedFile {
    const char* name;
    const char* from;  // clip, or null: a folder named like a video
    // Folder makes a directory and reads no clip, so only there may `from` be null. AsIs copies
    // the clip unchanged under the new name.
    enum Damage { Truncate, FlipData, FlipEverywhere, Folder, AsIs } damage;
};

// Writes the file for one case into `folder` and returns its path. The damage depends only on the
// clip's bytes, so a failing case can be repeated exactly.
std::string Damaged(const DamagedFile& c, const TempDirectory& folder) {
    std::string path = folder / c.name;
    if (c.damage == DamagedFile::Folder) {
        CreateDirectoryA(path.c_str(), nullptr);
        return path;
    }
    std::string bytes = ReadFileBytes(Clip(c.from));
    if (c.damage == DamagedFile::Truncate) bytes.resize(bytes.size() / 2);
    // FlipData spares the first and the last fifth, so 1000 bytes are changed only from 200 up to
    // 800 and both ends stay intact. FlipEverywhere starts at byte 64 and runs to the end. Other
    // kinds of damage do not use the range.
    size_t from = c.damage == DamagedFile::FlipData ? bytes.size() / 5 : 64;
    size_t to = c.damage == DamagedFile::FlipData ? bytes.size() * 4 / 5 : bytes.size();
    // One bit in every 53rd byte is turned over, the bit chosen by the offset: byte 64 has bit 0
    // changed, byte 117 bit 5. As 53 is odd, all eight bits get their turn.
    if (c.damage == DamagedFile::FlipData || c.damage == DamagedFile::FlipEverywhere)
        for (size_t i = from; i < to; i += 53) bytes[i] = static_cast<char>(bytes[i] ^ (1 << (i % 8)));
    WriteFileBytes(path, bytes);
    return path;
}

class EngineDamagedFileTest : public EngineTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(EngineDamagedFileTest, PlaysWhatItCanOrFailsQuickly) {
    TempDirectory folder;
    std::string path = Damaged(GetParam(), folder);
    DWORD start = GetTickCount();
    // Either answer is accepted. What counts is the time taken, the memory used and that the
    // player still works afterwards.
    int opened = api_.OpenA(h_, path.c_str());
    EXPECT_LT(GetTickCount() - start, 5000u) << "open took too long";
    PumpMessages(1500);
    EXPECT_LT(PrivateKb(), 400 * 1024) << "working set unbounded";
    if (opened) {
        // A file that was accepted must still be held after 1.5 s of play, however damaged.
        EXPECT_NE(api_.GetState(h_), APLAYER_STATE_IDLE);
    }
    // Also called when the open failed, so closing must do no harm to a player without a file.
    api_.Close(h_);
    ASSERT_TRUE(OpenAndWait(Clip("bars-h264.mp4"))) << "instance unusable after " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineDamagedFileTest,
    ::testing::Values(DamagedFile{"truncated.mp4", "moving.mp4", DamagedFile::Truncate},
                      DamagedFile{"truncated.mkv", "bars-hevc.mkv", DamagedFile::Truncate},
                      DamagedFile{"truncated.ts", "bars-mpeg2.ts", DamagedFile::Truncate},
                      DamagedFile{"flipped-data.mp4", "moving.mp4", DamagedFile::FlipData},
                      DamagedFile{"flipped-data.webm", "bars-vp9.webm", DamagedFile::FlipData},
                      DamagedFile{"flipped.mkv", "bars-av1.mkv", DamagedFile::FlipEverywhere},
                      DamagedFile{"flipped.avi", "bars-mpeg4.avi", DamagedFile::FlipEverywhere},
                      DamagedFile{"x.mp4", nullptr, DamagedFile::Folder},
                      DamagedFile{"huge.avi", "huge-claim.avi", DamagedFile::AsIs}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return "case" + std::to_string(info.index); });

TEST_F(EngineTest, DestroyWhilePlayingLeavesThreadsHandlesAndMemoryFlat) {
    std::string clip = Clip("moving.mp4");
    // Makes players of its own beside the fixture's h_, which stays idle, and passes null for
    // every callback. An ASSERT in here leaves only this lambda, not the test.
    auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            int h = api_.Create(parent_, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0);
            ASSERT_NE(h, 0);
            ASSERT_EQ(api_.OpenA(h, clip.c_str()), 1);
            PumpMessages(150);
            // No Close before it: Destroy alone must stop what the open has started.
            api_.Destroy(h);
        }
    };
    cycle(3);
    PumpMessages(200);
    long threads = ThreadCount(), handles = HandleCount(), memory = PrivateKb();
    cycle(30);
    PumpMessages(300);
    EXPECT_LE(ThreadCount() - threads, 2) << "threads " << threads << " -> " << ThreadCount();
    EXPECT_LE(HandleCount() - handles, 20) << "handles " << handles << " -> " << HandleCount();
    // Over 30 rounds this allows about 410 KB each.
    EXPECT_LE(PrivateKb() - memory, 12 * 1024) << "private KB " << memory << " -> " << PrivateKb();
}

TEST_F(EngineTest, NothingDecodesWhilePaused) {
    ASSERT_TRUE(OpenAndWait(Clip("moving.mp4")));
    ASSERT_EQ(api_.Pause(h_), 1);
    PumpMessages(500);  // queues fill, then everything waits
    FILETIME created, ended, kernelBefore, userBefore, kernelAfter, userAfter;
    // Kernel and user time cover all threads of the process, so work on a decoder thread is seen
    // as well as the test's own pumping.
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernelBefore, &userBefore);
    PumpMessages(2000);
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernelAfter, &userAfter);
    auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // FILETIME counts units of 100 ns, so 1e7 make a second. The limit of 0.1 s in 2 s is 5 % of
    // one processor.
    double cpu = (ticks(kernelAfter) - ticks(kernelBefore) + ticks(userAfter) - ticks(userBefore)) / 1e7;
    EXPECT_LT(cpu, 0.1) << "CPU seconds in 2 s of pause: " << cpu;
}

// This process's handles by object type.
std::map<int, int> OwnHandlesByType() {
    // The system's list holds the handles of other processes too, hence the filter. A type of
    // which this process has no handle gets no entry at all.
    std::map<int, int> byType;
    for (const SystemHandle& e : SystemHandles())
        if (e.processId == GetCurrentProcessId()) ++byType[e.type];
    return byType;
}

// Paused, a video keeps nothing for its sound but the resting thread: the same handles of
// every kind as a video without sound (events come and go with the locks). Opened as a
// restore after a shell restart opens it: open, seek to the held frame, pause at once. The
// opener's wait for the sound device once left a condition variable behind, whose two
// semaphores were there or not as the threads raced.
TEST_F(EngineTest, APausedVideoHoldsNothingForItsSound) {
    std::map<std::string, int> types;
    // Turned round to look up by name, because the type numbers belong to the running system and
    // cannot be written into the test.
    for (const auto& [type, name] : HandleTypeNames()) types[name] = type;
    // Needed before the lookups below: operator[] on an absent name would quietly add it as type
    // 0.
    ASSERT_TRUE(types.count("event") && types.count("semaphore") && types.count("thread"));
    struct Held {
        long threads;
        std::map<int, int> handles;
    };
    // Opens the clip, brings it to rest, stores the counts in `held` and closes it again, so every
    // measurement starts from a player without a file.
    auto openHeld = [&](const char* clip, Held* held) {
        ASSERT_EQ(api_.OpenA(h_, Clip(clip).c_str()), 1) << clip;
        api_.SetPosition(h_, 400);
        ASSERT_EQ(api_.Pause(h_), 1);
        ASSERT_TRUE(WaitReady()) << clip;
        // Steady: the sound client and Wine's timer thread with it are gone.
        long threads = ThreadCount();
        // Ends after four equal counts in a row, 250 ms apart; any thread that starts or ends sets
        // the count back to 0.
        for (int still = 0; still < 4;) {
            PumpMessages(250);
            long now = ThreadCount();
            still = now == threads ? still + 1 : 0;
            threads = now;
        }
        *held = {threads, OwnHandlesByType()};
        api_.Close(h_);
        PumpMessages(200);
    };
    Held silent{}, withSound{};
    // What the sound device loads on first use (its registry keys) stays with the process.
    openHeld("moving.mp4", &withSound);
    // A failed ASSERT inside openHeld returns only from the lambda, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    // Several times each: a race shows in one open of a few.
    for (int round = 0; round < 4; ++round) {
        // Both clips are measured anew in each round, so what the process has gathered since the
        // start weighs on both sides alike.
        for (auto [clip, held] : {std::pair{"redblue.mp4", &silent}, std::pair{"moving.mp4", &withSound}}) {
            openHeld(clip, held);
            if (HasFatalFailure()) return;
        }
        // The one thread more is the resting sound thread.
        EXPECT_LE(withSound.threads, silent.threads + 1) << "round " << round;
        for (const auto& [type, count] : withSound.handles) {
            // Threads have been compared just above with their allowance of one.
            if (type == types["event"] || type == types["thread"]) continue;
            auto was = silent.handles.find(type);
            // A type absent from the silent video's map counts as 0, so a kind of handle held only
            // with sound fails as well.
            EXPECT_EQ(count, was == silent.handles.end() ? 0 : was->second)
                << "round " << round << ": handles of type " << type
                << (type == types["semaphore"] ? " (semaphores)" : "");
        }
    }
}

}  // namespace
