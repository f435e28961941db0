#pragma once
// While nobody can see the wallpaper (another program's window covers the screen,
// battery saver, a locked session, the display off) both engines stand aside: the video
// holds its frame, the page stops drawing and is told it is hidden. When the desktop
// shows again they go on; a video the user paused stays paused.
#include <functional>
#include <memory>

#include "desktop/CoverWatch.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv {

class StandAside {
public:
    StandAside(VideoPlayer& player, WallpaperBrowsers& web) : player_(player), web_(web) {}
    ~StandAside() { Stop(); }
    StandAside(const StandAside&) = delete;
    StandAside& operator=(const StandAside&) = delete;

    // Starts the watch on the user-interface thread, once the host window exists.
    void Start();
    void Stop();
    bool StandsAside() const;
    // The monitors that show monitor 1's wallpaper (bit n - 1 for monitor n): it stands
    // aside only while all of them are covered. Monitors' own videos stand aside apart.
    void SetMonitorsShowingMonitorOne(unsigned mask);

    // Told which monitors (bit n - 1 for monitor n) nobody can see, as that changes.
    std::function<void(unsigned coveredMask)> onMonitorsCovered;

private:
    void OnChange(bool standAside);

    VideoPlayer& player_;
    WallpaperBrowsers& web_;
    std::unique_ptr<CoverWatch> watch_;
    unsigned monitorsShowingMonitorOne_ = 1;  // kept for a watch started later
};

}  // namespace lv
