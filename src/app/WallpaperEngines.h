#pragma once
// What the program puts on the host's surfaces: the web wallpaper's browser and the video
// player on monitor 1, the other monitors' copies, and what keeps the wallpaper through a
// restart of the desktop shell.
#include <windows.h>

#include "app/MonitorWallpapers.h"
#include "app/WallpaperRecovery.h"
#include "desktop/HostWindow.h"
#include "video/VideoPlayer.h"

namespace lv {

class WallpaperEngines final : public HostWindowEngines {
public:
    WallpaperEngines(VideoPlayer& player, MonitorWallpapers& otherMonitors, WallpaperBrowsers& web,
                     WallpaperHost& host)
        : player_(player), otherMonitors_(otherMonitors), web_(web), recovery_(player, otherMonitors, web, host) {}
    // The panel, kept in front of a new desktop when the host is rebuilt.
    void SetPanelWindow(HWND panel) { recovery_.SetPanelWindow(panel); }

    void CreateBrowser(HWND surface, int width, int height) override;
    void CreateVideoEngine(HWND surface, int x, int y, int width, int height) override;
    void HostLost() override { recovery_.RememberShown(); }
    void HostRebuilt() override { recovery_.RestoreShown(); }
    void ArrangeOtherMonitors() override { otherMonitors_.Arrange(); }

private:
    VideoPlayer& player_;
    MonitorWallpapers& otherMonitors_;
    WallpaperBrowsers& web_;
    WallpaperRecovery recovery_;
};

}  // namespace lv
