#pragma once
// Nothing tells a child window that a window it sits in was shown or hidden, so the
// messages sent to the windows of a watched window's thread are looked at instead.
#include <windows.h>

namespace lvb {

// Posted to a watched window when it or a window it sits in may have been shown or hidden.
constexpr UINT kVisibilityMayHaveChanged = WM_APP + 0x127;

// Both on the window's own thread.
bool WatchVisibility(HWND window);
void StopWatchingVisibility(HWND window);

}  // namespace lvb
