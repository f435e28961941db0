#include "app/WallpaperRecovery.h"

#include <windows.h>

#include <string>

#include "base/Log.h"
#include "video/VideoPlayer.h"

namespace lv {
namespace {

// Read from what the engines hold, never from the host's windows: when the shell's
// process was ended they are gone already.
bool VideoIsOpen(VideoPlayer& player) {
    return player.engineHandle() != 0 && !player.currentVideoPath().empty() && player.GetState() != APLAYER_STATE_IDLE;
}

}  // namespace

void WallpaperRecovery::RememberShown() {
    shown_ = {};
    // A web wallpaper is shown exactly while one is loaded: opening a video empties the page.
    if (!web_.currentFolder().empty()) {
        shown_.kind = ShownWallpaper::kWeb;
        shown_.webFolder = web_.currentFolder();
        shown_.webPage = web_.currentPage();
        shown_.webPageInside = web_.currentPageInside();
    } else if (VideoIsOpen(player_)) {
        shown_.kind = ShownWallpaper::kVideo;
        shown_.video = player_.currentVideoPath();
        // The user's pause, not the engine's state: a video held while nobody can see it
        // plays on once the wallpaper shows again.
        shown_.paused = player_.pausedByUser();
        shown_.volume = player_.GetVolume();
        shown_.position = player_.GetPosition();
    }
    // Nothing may go on decoding into, or drawing on, a window that is gone.
    otherMonitors_.Forget();
    if (player_.engineHandle() != 0) player_.Destroy();
    web_.ForgetBrowserWindow();
    LV_LOG_INFO("wallpaper host lost; showing %s%s",
                shown_.kind == ShownWallpaper::kVideo ? shown_.video.c_str()
                : shown_.kind == ShownWallpaper::kWeb ? shown_.webFolder.c_str()
                                                      : "nothing",
                shown_.paused ? " (paused)" : "");
}

void WallpaperRecovery::RestoreShown() {
    // The new host's browser exists: the old one can go without taking the browser
    // process with it.
    web_.EndRetiredBrowser();
    switch (shown_.kind) {
    case ShownWallpaper::kVideo:
        if (player_.Open(shown_.video) != 0) ShowWindow(host_.window(), SW_SHOWNA);
        player_.SetVolume(shown_.volume);
        // Where it was: a paused video shows the frame it was held on.
        if (shown_.position > 0) player_.SetPosition(shown_.position);
        if (shown_.paused) player_.Pause();
        break;
    case ShownWallpaper::kWeb:
        web_.Load(shown_.webFolder, shown_.webPage, shown_.webPageInside);
        host_.ShowVideoOnMonitorOne(false);
        break;
    case ShownWallpaper::kNothing: break;
    }
    KeepPanelInFront();
}

void WallpaperRecovery::KeepPanelInFront() {
    if (panel_ && IsWindowVisible(panel_)) {
        SetWindowPos(panel_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

}  // namespace lv
