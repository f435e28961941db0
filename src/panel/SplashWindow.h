#pragma once
// The start-up splash: a square owned by the panel that fades in, plays the built-in
// animation to its last frame, clears it, fades out and destroys itself. It is shown
// modally: ShowSplash returns once the window is gone.
#include <windows.h>

#include <functional>
#include <string_view>

namespace lv {

inline constexpr const char* kSplashClassName = "Lumivane.SplashWindow";

// Milliseconds per opacity step of the splash's fades (10: 2.55 s each way). The program
// takes SplashFadeStep.cpp's from the panel library; a test build whose splash is short
// links its own (tests/panel/QuickSplashFadeStep.cpp), which the library's then gives way to.
extern const DWORD kSplashFadeStepMs;

// What the splash went through, for the tests that watch it in-process.
struct SplashObserver {
    std::function<void(int frame, int frameCount)> frameShown;
    std::function<void(int frameShownAtClear)> cleared;
};

// Shows the splash with the animation (GIF bytes), owned by owner, and returns once it
// has destroyed itself. The owner takes no input meanwhile.
void ShowSplash(HWND owner, std::string_view animation, const SplashObserver* observer = nullptr);

}  // namespace lv
