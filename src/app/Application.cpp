/*
 * Forwards the video player's requests to the host, web page, settings and slider, and monitor
 * coverage to the wallpapers.
 */
#include "app/Application.h"

#include "settings/Settings.h"

namespace lv {

// The other monitors follow monitor 1 through the host's arrange step.
void Application::PlayerActions::ShowVideoSurface() { app_.host_.ShowVideoOnMonitorOne(true); }
void Application::PlayerActions::ShowHostWindow() { ShowWindow(app_.host_.window(), SW_SHOWNA); }
void Application::PlayerActions::ClearWebPage() { app_.webWallpaper_.ClearPage(); }
// Without lv:: this would call itself, as the member hides the free function.
void Application::PlayerActions::WriteSetting(const char* key, const char* value) { lv::WriteSetting(key, value); }
int Application::PlayerActions::VolumeSliderPosition() {
    return app_.volumeSlider_ ? app_.volumeSlider_->position() : 0;
}

// Hooked up in the body because monitorWallpapers_ is constructed after standAside_.
Application::Application() {
    standAside_.onMonitorsCovered = [this](unsigned covered) { monitorWallpapers_.SetCoveredMonitors(covered); };
}

}  // namespace lv
