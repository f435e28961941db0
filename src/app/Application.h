#pragma once
// The program's objects, made by the entry sequence before any window exists and
// released in a fixed order when it ends. Whoever needs one is handed a reference.
#include <windows.h>

#include "app/MonitorWallpapers.h"
#include "app/StandAside.h"
#include "app/WallpaperEngines.h"
#include "desktop/HostWindow.h"
#include "library/PreviewDecoder.h"
#include "panel/Gradient.h"
#include "panel/MonitorChoice.h"
#include "picture/MemoryImage.h"
#include "toolkit/ImageList.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Slider.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv {

class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // MainWindow's "音量", once it exists: the player reads its position.
    void SetVolumeSlider(const toolkit::Slider* slider) { volumeSlider_ = slider; }

    VideoPlayer& videoPlayer() { return videoPlayer_; }
    WallpaperBrowsers& webWallpaper() { return webWallpaper_; }
    StandAside& standAside() { return standAside_; }
    WallpaperHost& host() { return host_; }
    panel::MonitorChoices& monitorChoices() { return monitorChoices_; }
    MonitorWallpapers& monitorWallpapers() { return monitorWallpapers_; }
    WallpaperEngines& wallpaperEngines() { return wallpaperEngines_; }
    toolkit::PopupMenu& folderMenu() { return folderMenu_; }
    toolkit::PopupMenu& skinMenu() { return skinMenu_; }
    panel::GradientColour& gradientColour() { return gradientColour_; }
    toolkit::ImageList& panelImageList() { return panelImageList_; }
    PreviewDecoder& previewDecoder() { return previewDecoder_; }
    picture::MemoryImage& shadowImage5() { return shadowImage5_; }
    picture::MemoryImage& shadowImage10() { return shadowImage10_; }

private:
    // What the player does on the program's windows, page and settings.
    class PlayerActions final : public VideoPlayerActions {
    public:
        explicit PlayerActions(Application& app) : app_(app) {}
        void ShowVideoSurface() override;
        void ShowHostWindow() override;
        void ClearWebPage() override;
        void WriteSetting(const char* key, const char* value) override;
        int VolumeSliderPosition() override;

    private:
        Application& app_;
    };

    // In creation order, released in the reverse. The host and the engines on its
    // surfaces need each other: each is handed the other before either is used.
    PlayerActions playerActions_{*this};
    WallpaperBrowsers webWallpaper_;
    VideoPlayer videoPlayer_{playerActions_};
    StandAside standAside_{videoPlayer_, webWallpaper_};
    WallpaperHost host_{wallpaperEngines_};
    panel::MonitorChoices monitorChoices_{host_};
    MonitorWallpapers monitorWallpapers_{videoPlayer_, standAside_, webWallpaper_, host_, monitorChoices_};
    WallpaperEngines wallpaperEngines_{videoPlayer_, monitorWallpapers_, webWallpaper_, host_};
    toolkit::PopupMenu folderMenu_;
    toolkit::PopupMenu skinMenu_;
    panel::GradientColour gradientColour_;
    toolkit::ImageList panelImageList_;
    // Decodes the web catalog's previews into panelImageList_; stopped before it goes.
    PreviewDecoder previewDecoder_;
    // The drop shadow's built-in pictures of 5 and 10 pixels, decoded on first use.
    picture::MemoryImage shadowImage5_;
    picture::MemoryImage shadowImage10_;
    const toolkit::Slider* volumeSlider_ = nullptr;
};

// The entry sequence: the program's objects, the browser runtime, GDI+, MainWindow and
// the message loop; the process ends with the loop's exit code.
[[noreturn]] int RunProgram();

}  // namespace lv
