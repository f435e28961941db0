#include "app/WallpaperRecovery.h"

#include <windows.h>

#include <string>

#include "app/Application.h"
#include "app/MonitorWallpapers.h"
#include "base/Log.h"
#include "desktop/HostWindow.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {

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

ShownWallpaper g_shown;

// Read from what the engines hold, never from the host's windows: when the shell's
// process was ended they are gone already.
bool VideoIsOpen(VideoPlayer& player) {
    return player.engineHandle() != 0 && !player.currentVideoPath().empty() && player.GetState() != APLAYER_STATE_IDLE;
}

}  // namespace

void RememberShownWallpaper() {
    VideoPlayer& player = *App().videoPlayer;
    g_shown = {};
    // A web wallpaper is shown exactly while one is loaded: opening a video empties the page.
    if (!CurrentWebWallpaper().empty()) {
        g_shown.kind = ShownWallpaper::kWeb;
        g_shown.webFolder = CurrentWebWallpaper();
        g_shown.webPage = CurrentWebWallpaperPage();
        g_shown.webPageInside = CurrentWebWallpaperPageInside();
    } else if (VideoIsOpen(player)) {
        g_shown.kind = ShownWallpaper::kVideo;
        g_shown.video = player.currentVideoPath();
        // The user's pause, not the engine's state: a video held while nobody can see it
        // plays on once the wallpaper shows again.
        g_shown.paused = player.pausedByUser();
        g_shown.volume = player.GetVolume();
        g_shown.position = player.GetPosition();
    }
    // Nothing may go on decoding into, or drawing on, a window that is gone.
    ForgetMonitorWallpapers();
    if (player.engineHandle() != 0) player.Destroy();
    ForgetBrowserWindow();
    LV_LOG_INFO("wallpaper host lost; showing %s%s",
                g_shown.kind == ShownWallpaper::kVideo ? g_shown.video.c_str()
                : g_shown.kind == ShownWallpaper::kWeb ? g_shown.webFolder.c_str()
                                                       : "nothing",
                g_shown.paused ? " (paused)" : "");
}

void RestoreShownWallpaper() {
    // The new host's browser exists: the old one can go without taking the browser
    // process with it.
    EndRetiredBrowser();
    VideoPlayer& player = *App().videoPlayer;
    switch (g_shown.kind) {
    case ShownWallpaper::kVideo:
        if (player.Open(g_shown.video) != 0) ShowWindow(HostWindowHandle(), SW_SHOWNA);
        player.SetVolume(g_shown.volume);
        // Where it was: a paused video shows the frame it was held on.
        if (g_shown.position > 0) player.SetPosition(g_shown.position);
        if (g_shown.paused) player.Pause();
        break;
    case ShownWallpaper::kWeb:
        LoadWebWallpaper(g_shown.webFolder, g_shown.webPage, g_shown.webPageInside);
        ShowVideoOnMonitorOne(false);
        break;
    case ShownWallpaper::kNothing: break;
    }
    KeepPanelInFront();
}

void KeepPanelInFront() {
    HWND panel = App().mainWindow;
    if (panel && IsWindowVisible(panel)) {
        SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

}  // namespace lv
