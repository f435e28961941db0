#pragma once
// The wallpaper host: a screen-sized window behind the desktop icons with two
// surfaces, "外形框1" (browser) and "外形框2" (video, above it).
#include <windows.h>

namespace lv {

// Loads HostWindow, owned by the given window; its creation handler runs to its end here.
void LoadHostWindow(HWND owner);

HWND HostWindowHandle();
HWND BrowserSurface();
HWND VideoSurface();

// The creation handler's two engine steps. The engines sit above the host, so the
// application hands them in before loading it; a step left unset does nothing.
struct HostWindowEngineSteps {
    void (*createBrowser)(HWND surface, int width, int height) = nullptr;
    void (*createVideoEngine)(HWND surface, int x, int y, int width, int height) = nullptr;
    // The host is being destroyed with the shell's window it lives in, its surfaces
    // still there: the engines stop drawing into them here.
    void (*hostLost)() = nullptr;
    // A new host has been built after a shell restart: the wallpaper goes back on it.
    void (*hostRebuilt)() = nullptr;
};
void SetHostWindowEngineSteps(const HostWindowEngineSteps& steps);

// After the shell has restarted ("TaskbarCreated"): builds the host again behind the new
// desktop's icons once the old one has gone down with the old desktop.
enum class HostRecovery { kNotNeeded, kWaitingForOldHost, kRebuilt };
HostRecovery RebuildHostWindowIfLost(HWND owner);

}  // namespace lv
