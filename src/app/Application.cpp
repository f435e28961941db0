#include "app/Application.h"

#include "desktop/HostWindow.h"
#include "settings/Settings.h"

namespace lv {

// The other monitors follow monitor 1 through the host's arrange step.
void Application::PlayerActions::ShowVideoSurface() { ShowVideoOnMonitorOne(true); }
void Application::PlayerActions::ShowHostWindow() { ShowWindow(HostWindowHandle(), SW_SHOWNA); }
void Application::PlayerActions::ClearWebPage() { app_.webWallpaper_.ClearPage(); }
void Application::PlayerActions::WriteSetting(const char* key, const char* value) { lv::WriteSetting(key, value); }
int Application::PlayerActions::VolumeSliderPosition() {
    return app_.volumeSlider_ ? app_.volumeSlider_->position() : 0;
}

Application::Application()
    : videoPlayer_(std::make_unique<VideoPlayer>(playerActions_)),
      standAside_(std::make_unique<StandAside>(*videoPlayer_, webWallpaper_)),
      monitorWallpapers_(std::make_unique<MonitorWallpapers>(*videoPlayer_, *standAside_, webWallpaper_)),
      wallpaperEngines_(std::make_unique<WallpaperEngines>(*videoPlayer_, *monitorWallpapers_, webWallpaper_)),
      previewDecoder_(std::make_unique<PreviewDecoder>()) {
    standAside_->onMonitorsCovered = [this](unsigned covered) { monitorWallpapers_->SetCoveredMonitors(covered); };
}

Application::~Application() {
    // Nothing may stand the player aside, or ask the other monitors to follow, once it goes.
    standAside_.reset();
    videoPlayer_.reset();
    // The rest in the reverse of their making.
}

}  // namespace lv
