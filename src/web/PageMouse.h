#pragma once
// Hands the web wallpaper's page the mouse while the cursor is over the visible desktop
// (its icons included): moves (at most one a frame), presses, releases and the wheel, in
// the page's own pixels. The mouse is only watched, through a low-level mouse hook on a
// thread of its own, and never taken: the desktop and its icons get every event as
// before. Nothing reaches the page while the cursor is over any other window.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace lv {

class PageMouse {
public:
    // The page is the one in the browser window named there, whichever it is at the time.
    explicit PageMouse(const std::atomic<HWND>& browserWindow) : browserWindow_(browserWindow) {}
    ~PageMouse() { Stop(); }
    PageMouse(const PageMouse&) = delete;
    PageMouse& operator=(const PageMouse&) = delete;

    // Starts watching (the frame cap sets how often a move may go); nothing when it runs.
    void Start(int framesPerSecond);
    // Stops and joins the watch; a button the page was given as pressed is released first.
    void Stop();
    bool Runs() const;

private:
    const std::atomic<HWND>& browserWindow_;
    mutable std::mutex lock_;  // Start and Stop
    std::thread thread_;
    DWORD threadId_ = 0;
};

// True when the point is over the desktop the browser window lies on: over its icons or
// the desktop's own windows, inside the browser window while it shows, and under no
// other window.
bool PointOverWallpaper(POINT screenPoint, HWND browserWindow);

}  // namespace lv
