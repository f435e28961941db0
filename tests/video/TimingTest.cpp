// Playback timing on the real engine: the position follows the wall clock, the picture
// on screen is the frame the clock asks for, and a loop shows no black frame and no gap.
// Runs twice: with the test prefix's null sound device (which takes samples faster than
// real time) and with no sound device at all (LUMIVANE_TEST_NO_AUDIO=1).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineApi.h"
#include "TestSupport.h"
#include "VideoClips.h"

using namespace lvtest;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrameMs = 40;
constexpr int kFrames = 250;  // numbered.mp4: 10 s at 25 frames a second

int64_t NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000 / frequency.QuadPart;
}

// The top-left 320 x 240 of the screen, read at once.
struct ScreenGrab {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight);
    void Take() {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
        GdiFlush();
        std::memcpy(pixels.data(), bits, pixels.size() * 4);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    int Luma(int x, int y) const {
        uint32_t p = pixels[y * kWidth + x];
        return static_cast<int>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3;
    }
    // The frame number the blocks spell; -1 when the picture is not one of ours.
    int FrameNumber() const {
        int number = 0;
        for (int bit = 0; bit < 8; ++bit) {
            int luma = Luma(bit * 40 + 20, 60);
            if (luma > 90 && luma < 160) return -1;  // neither lit nor dark
            if (luma >= 160) number |= 1 << bit;
        }
        return number;
    }
    bool Black() const { return Luma(160, 200) < 40; }  // the bottom half is grey in every frame
};

int FrameDistance(int a, int b) {
    int d = std::abs(a - b) % kFrames;
    return std::min(d, kFrames - d);
}

class Timing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(api_.Load());
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TimingTestParent";
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        h_ = api_.Create(parent_, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0);
        ASSERT_NE(h_, 0);
    }
    void TearDown() override {
        if (h_) api_.Destroy(h_);
        DestroyWindow(parent_);
    }
    EngineApi api_;
    HWND parent_ = nullptr;
    int h_ = 0;
};

TEST_F(Timing, PositionAndPictureFollowTheWallClockAcrossLoops) {
    std::string clip = Clip("numbered.mp4");
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(api_.OpenA(h_, clip.c_str()), 1);
    PumpMessages(2000);  // past start-up and the sound device's first second
    ScreenGrab grab;
    int64_t startWall = NowMs();
    int64_t startPosition = api_.GetPosition(h_);
    int64_t lastPosition = startPosition, unwrap = 0, position = startPosition;
    int frameChecks = 0, frameMisses = 0, blackFrames = 0, loops = 0;
    int lastFrame = -1;
    int64_t lastChangeMs = NowMs(), longestGapMs = 0;
    std::string misses;
    while (NowMs() - startWall < 20000) {
        PumpMessages();
        int64_t wall = NowMs();
        position = api_.GetPosition(h_);
        grab.Take();
        if (position + 5000 < lastPosition) {  // wrapped to the start
            unwrap += 10000;
            ++loops;
        }
        lastPosition = position;
        if (grab.Black()) ++blackFrames;
        int frame = grab.FrameNumber();
        if (frame >= 0 && frame != lastFrame) {
            longestGapMs = std::max(longestGapMs, wall - lastChangeMs);
            lastChangeMs = wall;
            lastFrame = frame;
        }
        // The frame the wall clock asks for, from the start of the measurement.
        int expected = static_cast<int>(((startPosition + wall - startWall) / kFrameMs) % kFrames);
        if (frame >= 0) {
            ++frameChecks;
            if (FrameDistance(frame, expected) > 2) {
                ++frameMisses;
                if (misses.size() < 400) misses += " " + std::to_string(frame) + "/" + std::to_string(expected);
            }
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    double wall = static_cast<double>(NowMs() - startWall);
    double played = static_cast<double>(position + unwrap - startPosition);
    EXPECT_NEAR(played / wall, 1.0, 0.02) << "played " << played << " ms in " << wall << " ms";
    EXPECT_GE(loops, 1);
    EXPECT_GT(frameChecks, 200);
    // A loaded machine may miss a sample now and then; the clock must not drift.
    EXPECT_LE(frameMisses, frameChecks / 50) << "frames shown / expected:" << misses;
    EXPECT_EQ(blackFrames, 0);
    EXPECT_LE(longestGapMs, kFrameMs + 50 + 20) << "longest time without a new frame";
}

TEST_F(Timing, SetPositionLandsOnTheAskedFrame) {
    ASSERT_EQ(api_.OpenA(h_, Clip("numbered.mp4").c_str()), 1);
    PumpMessages(800);
    ASSERT_EQ(api_.Pause(h_), 1);
    ScreenGrab grab;
    // Between keyframes (one a second): decoded forward from the one before.
    for (int target : {5000, 2360, 8720}) {
        ASSERT_EQ(api_.SetPosition(h_, target), 1);
        int expected = target / kFrameMs;
        bool landed = WaitUntil([&] {
            grab.Take();
            return grab.FrameNumber() == expected;
        }, 3000);
        grab.Take();
        EXPECT_TRUE(landed) << "asked for frame " << expected << ", showing " << grab.FrameNumber();
        EXPECT_NEAR(api_.GetPosition(h_), target, kFrameMs);
    }
}

// What a restart of the desktop relies on: the position of a paused player, sought to,
// shows the very frame that was on screen, wherever in a frame's time the pause fell (the
// clock runs on past a due picture until the presenter draws it).
TEST_F(Timing, APausedPositionSoughtToShowsTheFrameOnScreen) {
    for (const char* clip : {"numbered.mp4", "numbered-30.mp4"}) {
        ASSERT_EQ(api_.OpenA(h_, Clip(clip).c_str()), 1) << clip;
        PumpMessages(600);
        ScreenGrab grab;
        for (int round = 0; round < 8; ++round) {
            ASSERT_EQ(api_.Play(h_), 1);
            PumpMessages(150 + 17 * round);  // a different point in a frame's time each round
            ASSERT_EQ(api_.Pause(h_), 1);
            int held = -2;
            ASSERT_TRUE(WaitUntil([&] {
                grab.Take();
                int now = grab.FrameNumber();
                bool same = now >= 0 && now == held;
                held = now;
                return same;
            }, 3000, 120)) << clip << ": no held picture";
            const int position = api_.GetPosition(h_);
            ASSERT_EQ(api_.SetPosition(h_, position), 1);
            // A seek that lands elsewhere shows well within this.
            WaitUntil([&] {
                grab.Take();
                return grab.FrameNumber() != held;
            }, 600, 40);
            grab.Take();
            EXPECT_EQ(grab.FrameNumber(), held) << clip << ", round " << round << ": paused on frame " << held
                                                << ", position " << position << " ms";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No sound device: Wine's audio driver list is emptied for this process's prefix while
    // it runs (the prefix is this test's own), before anything loads the audio API.
    const char* noAudio = std::getenv("LUMIVANE_TEST_NO_AUDIO");
    bool withoutAudio = noAudio && std::string(noAudio) == "1";
    HKEY key = nullptr;
    char previous[256] = {};
    DWORD previousSize = sizeof previous;
    bool hadPrevious = false;
    if (withoutAudio && RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
        hadPrevious = RegQueryValueExA(key, "Audio", nullptr, nullptr, reinterpret_cast<BYTE*>(previous), &previousSize) ==
                      ERROR_SUCCESS;
        RegSetValueExA(key, "Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    }
    int result = RUN_ALL_TESTS();
    if (key) {
        if (hadPrevious) RegSetValueExA(key, "Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(previous), previousSize);
        else RegDeleteValueA(key, "Audio");
        RegCloseKey(key);
    }
    return result;
}
