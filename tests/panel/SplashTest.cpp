// The splash on a real window: fades in over the ground, plays the built animation
// frame by frame to its last, clears it there, fades out and is gone when ShowSplash
// returns, with its owner held back meanwhile.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "base/Window.h"
#include "panel/SplashWindow.h"

namespace {

using namespace lvtest;

// A corner of the splash where the animation stays black.
constexpr POINT kSplashCorner{60, 60};

struct Sample {
    // Milliseconds since g_start, which is set just before ShowSplash.
    DWORD at;
    int brightness;  // green channel of the corner pixel over a white ground
    bool splashExists;
    bool ownerEnabled;
};

class Ground : public lv::WindowBase<Ground> {
public:
    Ground() {
        lv::RegisterWindowClassOnce("SplashTest.Ground", StaticProcedure, 0,
                                    static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Large enough to lie behind the whole splash, which covers 50 to 450 both ways, so the
        // sampled corner always has white under it.
        CreateWindowExA(0, "SplashTest.Ground", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                        GetModuleHandleA(nullptr), this);
        ShowWindow(hwnd_, SW_SHOWNA);
        UpdateWindow(hwnd_);
        // The owner, hidden as the panel is while its start-up runs.
        owner_ = CreateWindowExA(0, "SplashTest.Ground", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        // Lets the white ground reach the screen before the first sample is taken.
        PumpMessages(200);
    }
    ~Ground() {
        DestroyWindow(owner_);
        DestroyWindow(hwnd_);
    }
    HWND owner() const { return owner_; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefaultProcedure(message, wParam, lParam);
    }

private:
    // Created with a null last argument, so no Ground object stands behind it and the destructor
    // has to destroy it separately.
    HWND owner_ = nullptr;
};

// A timer procedure gets no pointer from its caller, so the test hands over its data through these
// globals. They must be set before the timer starts, and the timer must be killed before the
// vector they point to goes away.
std::vector<Sample>* g_samples = nullptr;
HWND g_owner = nullptr;
DWORD g_start = 0;

// Runs only when a message loop on this thread dispatches WM_TIMER, so the samples show that
// messages are handled while ShowSplash is still busy.
void CALLBACK TakeSample(HWND, UINT, UINT_PTR, DWORD) {
    HWND splash = FindWindowA(lv::kSplashClassName, nullptr);
    g_samples->push_back({GetTickCount() - g_start, GetGValue(ScreenPixel(kSplashCorner.x, kSplashCorner.y)),
                          splash != nullptr, IsWindowEnabled(g_owner) != FALSE});
}

TEST(Splash, FadesInPlaysEveryFrameInOrderClearsAtTheLastAndFadesOut) {
    lv::StartGdiPlus();
    const std::string animation = ReadFileBytes(BuildDirectory() + "\\assets\\splash.gif");
    ASSERT_GT(animation.size(), 1000u);
    ASSERT_LT(animation.size(), 600u * 1024) << "the animation is meant to stay small";
    Ground ground;

    std::vector<int> frames;
    int clearedAt = -1;
    size_t framesAtClear = 0;
    RECT placed{};
    HWND owner = nullptr;
    lv::SplashObserver observer;
    observer.frameShown = [&](int frame, int count) {
        EXPECT_EQ(count, 114);
        frames.push_back(frame);
        // The window's place and owner are read at the first frame, while it exists; after
        // ShowSplash returns there is nothing left to ask.
        if (frame == 1) {
            HWND splash = FindWindowA(lv::kSplashClassName, nullptr);
            GetWindowRect(splash, &placed);
            owner = GetWindow(splash, GW_OWNER);
        }
        if (frame == 57) SaveScreenshot("splash-midway");
    };
    observer.cleared = [&](int frame) {
        clearedAt = frame;
        // Remembers how many frames had been shown by then, which proves that clearing came after
        // the last frame and not before it.
        framesAtClear = frames.size();
    };

    std::vector<Sample> samples;
    g_samples = &samples;
    g_owner = ground.owner();
    g_start = GetTickCount();
    // Without a window the id passed in is ignored, so the returned one must be kept for
    // KillTimer.
    const UINT_PTR sampler = SetTimer(nullptr, 0, 100, TakeSample);
    lv::ShowSplash(ground.owner(), animation, &observer);
    const DWORD took = GetTickCount() - g_start;
    KillTimer(nullptr, sampler);
    std::printf("the splash lasted %lu ms over %zu samples\n", static_cast<unsigned long>(took), samples.size());

    EXPECT_EQ(FindWindowA(lv::kSplashClassName, nullptr), nullptr) << "still there after ShowSplash returned";
    EXPECT_TRUE(IsWindowEnabled(ground.owner()));
    EXPECT_EQ(owner, ground.owner());
    EXPECT_EQ(placed.left, 50);
    EXPECT_EQ(placed.top, 50);
    EXPECT_EQ(placed.right - placed.left, 400);
    EXPECT_EQ(placed.bottom - placed.top, 400);

    ASSERT_EQ(frames.size(), 114u) << "the animation was stopped at its first last frame";
    // Frames are reported counting from 1, so element 0 must be 1 and element 113 must be 114.
    for (int i = 0; i < 114; ++i) EXPECT_EQ(frames[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(clearedAt, 114);
    EXPECT_EQ(framesAtClear, 114u);
    // 2.55 s in, 4.56 s of animation, 2.55 s out.
    EXPECT_GE(took, 9000u);

    ASSERT_GE(samples.size(), 20u);
    // Samples taken after the splash is gone are passed over, since the owner may be enabled again
    // by then.
    for (const Sample& s : samples) {
        if (s.splashExists) {
            EXPECT_FALSE(s.ownerEnabled) << "the owner took input at " << s.at << " ms";
        }
    }
    // Over white, the black corner darkens as the splash fades in and lightens as it fades out.
    auto firstDark = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.brightness < 20; });
    ASSERT_NE(firstDark, samples.end()) << "never fully shown";
    EXPECT_TRUE(std::any_of(samples.begin(), firstDark, [](const Sample& s) {
        return s.brightness > 60 && s.brightness < 200;
    })) << "no moment of the fade-in was half way";
    EXPECT_GT(firstDark->at, 1500u) << "the fade-in took about 2.5 s";
    // The same search from the end: going backwards, the first dark sample is the last in time,
    // and the range before it holds the fade-out. It must exist, because firstDark was found.
    auto lastDark = std::find_if(samples.rbegin(), samples.rend(), [](const Sample& s) { return s.brightness < 20; });
    EXPECT_TRUE(std::any_of(samples.rbegin(), lastDark, [](const Sample& s) {
        return s.brightness > 60 && s.brightness < 200;
    })) << "no moment of the fade-out was half way";
    // The last sample is nearly white again, so the ground shows where the splash was.
    EXPECT_GT(samples.back().brightness, 240);
}

TEST(Splash, AnAnimationThatDoesNotDecodeStillEnds) {
    lv::StartGdiPlus();
    Ground ground;
    int clearedAt = -1;
    lv::SplashObserver observer;
    observer.cleared = [&](int frame) { clearedAt = frame; };
    const DWORD start = GetTickCount();
    lv::ShowSplash(ground.owner(), "GIF89a and nothing more", &observer);
    // Clearing is reported even when there was no frame to show, with 0 as the frame number.
    EXPECT_EQ(clearedAt, 0);
    EXPECT_EQ(FindWindowA(lv::kSplashClassName, nullptr), nullptr);
    // A generous limit that only catches a splash that waits for frames that never come; the fades
    // still take their time.
    EXPECT_LT(GetTickCount() - start, 20000u);
}

}  // namespace
