#pragma once
// What the program puts on the host's surfaces: the web wallpaper's browser and the video
// player on monitor 1, the other monitors' copies, and what keeps the wallpaper through a
// restart of the desktop shell.
#include <windows.h>

#include "app/WallpaperRecovery.h"
#include "desktop/HostWindow.h"
#include "video/VideoPlayer.h"

namespace lv {

class WallpaperEngines final : public HostWindowEngines {
public:
    explicit WallpaperEngines(VideoPlayer& player) : player_(player), recovery_(player) {}
    void CreateBrowser(HWND surface, int width, int height) override;
    void CreateVideoEngine(HWND surface, int x, int y, int width, int height) override;
    void HostLost() override { recovery_.RememberShown(); }
    void HostRebuilt() override { recovery_.RestoreShown(); }
    void ArrangeOtherMonitors() override;

private:
    VideoPlayer& player_;
    WallpaperRecovery recovery_;
};

}  // namespace lv
