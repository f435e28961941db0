#pragma once
// Hands the web wallpaper's page the mouse while the cursor is over the visible desktop
// (its icons included): moves (at most one a frame), presses, releases and the wheel, in
// the page's own pixels. The mouse is only watched, through a low-level mouse hook on a
// thread of its own, and never taken: the desktop and its icons get every event as
// before. Nothing reaches the page while the cursor is over any other window.
#include <windows.h>

namespace lv {

// Starts watching (the frame cap sets how often a move may go); nothing when it runs.
void StartPageMouse(int framesPerSecond);
// Stops and joins the watch; a button the page was given as pressed is released first.
void StopPageMouse();
bool PageMouseRuns();

// True when the point is over the desktop the browser window lies on: over its icons or
// the desktop's own windows, inside the browser window while it shows, and under no
// other window.
bool PointOverWallpaper(POINT screenPoint, HWND browserWindow);

}  // namespace lv
