#pragma once
// Keeps the wallpaper through a restart of the desktop shell: when the host goes down
// with the old desktop, what it showed is noted and the engines let go of it; when the
// new host stands, the same wallpaper goes back on it.
#include <windows.h>

#include <string>

#include "app/MonitorWallpapers.h"
#include "desktop/HostWindow.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv {

class WallpaperRecovery {
public:
    WallpaperRecovery(VideoPlayer& player, MonitorWallpapers& otherMonitors, WallpaperBrowsers& web,
                      WallpaperHost& host)
        : player_(player), otherMonitors_(otherMonitors), web_(web), host_(host) {}
    void SetPanelWindow(HWND panel) { panel_ = panel; }
    // Host-lost step: notes the wallpaper (video, playing or paused, and its volume; or
    // the web page) and ends the video engine instance whose display is going away.
    void RememberShown();
    // Host-rebuilt step: the noted wallpaper on the new host, the panel in front.
    void RestoreShown();

private:
    struct ShownWallpaper {
        enum Kind { kNothing, kVideo, kWeb } kind = kNothing;
        std::string video;
        bool paused = false;
        int volume = 0;
        int position = 0;
        std::string webFolder;
        std::string webPage;
        bool webPageInside = true;
    };

    // The new desktop comes up over everything: the panel belongs in front of it.
    void KeepPanelInFront();

    VideoPlayer& player_;
    MonitorWallpapers& otherMonitors_;
    WallpaperBrowsers& web_;
    WallpaperHost& host_;
    HWND panel_ = nullptr;
    ShownWallpaper shown_;
};

}  // namespace lv
