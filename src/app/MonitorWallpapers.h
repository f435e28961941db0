#pragma once
// The wallpaper on every monitor past the first: what monitor 1 shows, or the monitor's
// own choice. A video is decoded once however many monitors show it: monitor 1's engine
// instance, or one instance per other video, presents it on each of their surfaces at
// that monitor's size. A web wallpaper gets a browser per monitor, laid out at its size.
#include <windows.h>

#include <string>
#include <vector>

#include "desktop/HostWindow.h"
#include "panel/MonitorChoice.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv {

class StandAside;

class MonitorWallpapers final : public panel::OtherMonitors {
public:
    MonitorWallpapers(VideoPlayer& player, StandAside& standAside, WallpaperBrowsers& web, WallpaperHost& host,
                      panel::MonitorChoices& choices)
        : player_(player), standAside_(standAside), web_(web), host_(host), choices_(choices) {}
    MonitorWallpapers(const MonitorWallpapers&) = delete;
    MonitorWallpapers& operator=(const MonitorWallpapers&) = delete;

    // Host step: every other monitor shows what it should now; what already shows stays.
    void Arrange() override;
    // The user's pause on the other monitors' own videos and pages.
    void SetPaused(bool paused) override;
    // Standing aside per monitor: the monitors (by number, bit n - 1) nobody can see.
    void SetCoveredMonitors(unsigned coveredMask);
    // The host went down: its surfaces' engines with it.
    void Forget();

private:
    // An engine instance of a video that monitor 1 does not show, on the surface of the
    // first monitor that shows it.
    struct OwnVideo {
        int engine = 0;
        std::string path;
        HWND surface = nullptr;
        bool standingAside = false;
    };
    // One more display of an instance, on another monitor's video surface.
    struct Mirror {
        int engine = 0;
        int display = 0;
        HWND surface = nullptr;
    };
    struct Wanted;

    Wanted WantedOn(size_t monitorNumber);
    int EngineShowing(const std::string& path, HWND firstSurface, std::vector<OwnVideo>& kept,
                      const std::vector<Wanted>& wanteds);
    void KeepWantedMirrors(std::vector<Mirror>& wantedMirrors);

    VideoPlayer& player_;
    StandAside& standAside_;
    WallpaperBrowsers& web_;
    WallpaperHost& host_;
    panel::MonitorChoices& choices_;
    std::vector<OwnVideo> ownVideos_;
    std::vector<Mirror> mirrors_;
    bool pausedByUser_ = false;
    unsigned covered_ = 0;
};

}  // namespace lv
