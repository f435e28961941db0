#include "app/Application.h"

#include "desktop/HostWindow.h"
#include "settings/Settings.h"
#include "web/PageMouse.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {
// What the player does on the program's windows, page and settings.
class ProgramPlayerActions final : public VideoPlayerActions {
public:
    // The other monitors follow monitor 1 through the host's arrange step.
    void ShowVideoSurface() override { ShowVideoOnMonitorOne(true); }
    void ShowHostWindow() override { ShowWindow(HostWindowHandle(), SW_SHOWNA); }
    void ClearWebPage() override { lv::ClearWebPage(); }
    void WriteSetting(const char* key, const char* value) override { lv::WriteSetting(key, value); }
    int VolumeSliderPosition() override { return App().volumeSlider ? App().volumeSlider->position() : 0; }
};
// Before the application, so it outlives the player.
ProgramPlayerActions g_playerActions;
Application g_app;
bool g_cleanedUp = false;
}  // namespace

Application& App() { return g_app; }

void CreateApplicationObjects() {
    g_app.videoPlayer = std::make_unique<VideoPlayer>(g_playerActions);
    g_app.wallpaperEngines = std::make_unique<WallpaperEngines>(*g_app.videoPlayer);
    g_app.standAside = std::make_unique<StandAside>(*g_app.videoPlayer);
    g_app.folderMenu = std::make_unique<toolkit::PopupMenu>();
    g_app.skinMenu = std::make_unique<toolkit::PopupMenu>();
    g_app.gradientColour = std::make_unique<panel::GradientColour>();
    g_app.panelImageList = std::make_unique<toolkit::ImageList>();
    g_app.previewDecoder = std::make_unique<PreviewDecoder>();
    g_app.shadowImage5 = std::make_unique<picture::MemoryImage>();
    g_app.shadowImage10 = std::make_unique<picture::MemoryImage>();
    g_app.browserEvents = std::make_unique<BrowserEvents>();
}

void ShutdownCleanup() {
    if (g_cleanedUp) return;
    g_cleanedUp = true;
    StopPageMouse();
    // The wallpaper engines stay: the host, left to the process's end, holds them.
    g_app.standAside.reset();
    g_app.videoPlayer.reset();
    if (g_app.folderMenu) g_app.folderMenu->Destroy();
    g_app.folderMenu.reset();
    if (g_app.skinMenu) g_app.skinMenu->Destroy();
    g_app.skinMenu.reset();
    g_app.gradientColour.reset();
    g_app.previewDecoder.reset();
    if (g_app.panelImageList) g_app.panelImageList->Clear();
    g_app.panelImageList.reset();
    g_app.shadowImage5.reset();
    g_app.shadowImage10.reset();
    g_app.browserEvents.reset();
}

void EndProgram(int exitCode) {
    ShutdownCleanup();
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace lv
