#pragma once
// The wallpaper on every monitor past the first: what monitor 1 shows, or the monitor's
// own choice. A video is decoded once however many monitors show it: monitor 1's engine
// instance, or one instance per other video, presents it on each of their surfaces at
// that monitor's size. A web wallpaper gets a browser per monitor, laid out at its size.
#include <windows.h>

namespace lv {

// Host step: every other monitor shows what it should now; what already shows stays.
void ArrangeMonitorWallpapers();
// The user's pause on the other monitors' own videos and pages.
void PauseMonitorWallpapers(bool paused);
// Standing aside per monitor: the monitors (by number, bit n - 1) nobody can see.
void SetCoveredMonitors(unsigned coveredMask);
// The host went down: its surfaces' engines with it.
void ForgetMonitorWallpapers();

}  // namespace lv
