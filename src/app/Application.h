#pragma once
// The application-wide objects and values, created by the entry sequence before any
// window exists and released by ShutdownCleanup in a fixed order.
#include <windows.h>

#include <memory>
#include <string>

#include "app/StandAside.h"
#include "app/WallpaperEngines.h"
#include "library/PreviewDecoder.h"
#include "panel/Gradient.h"
#include "picture/MemoryImage.h"
#include "toolkit/ImageList.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Slider.h"
#include "video/VideoPlayer.h"
#include "web/BrowserEvents.h"

namespace lv {

struct Application {
    // Objects, in creation order. Subsystems join here as they are built.
    std::unique_ptr<VideoPlayer> videoPlayer;
    // What the host's surfaces show; handed to the host when it is loaded.
    std::unique_ptr<WallpaperEngines> wallpaperEngines;
    std::unique_ptr<StandAside> standAside;
    std::unique_ptr<toolkit::PopupMenu> folderMenu;
    std::unique_ptr<toolkit::PopupMenu> skinMenu;
    std::unique_ptr<panel::GradientColour> gradientColour;
    std::unique_ptr<toolkit::ImageList> panelImageList;
    // Decodes the web catalog's previews into panelImageList; stopped before it goes.
    std::unique_ptr<PreviewDecoder> previewDecoder;
    // The drop shadow's built-in pictures of 5 and 10 pixels, decoded on first use.
    std::unique_ptr<picture::MemoryImage> shadowImage5;
    std::unique_ptr<picture::MemoryImage> shadowImage10;
    std::unique_ptr<BrowserEvents> browserEvents;

    HWND mainWindow = nullptr;
    const toolkit::Slider* volumeSlider = nullptr;  // MainWindow's "音量", once it exists
};

Application& App();

void CreateApplicationObjects();
// Releases the application objects in their fixed order; runs once, on every path
// that ends the program.
void ShutdownCleanup();
// The entry sequence: the application objects, the browser runtime, GDI+, MainWindow
// and the message loop; ends through EndProgram.
[[noreturn]] int RunProgram();
// The end-of-program operation: ShutdownCleanup, then the process exits with code.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace lv
