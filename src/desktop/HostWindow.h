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

}  // namespace lv
