#pragma once
// The application-wide objects and values, created by the entry sequence before any
// window exists and released by ShutdownCleanup in a fixed order.
#include <windows.h>

#include <memory>
#include <string>

#include "library/MemoryImage.h"
#include "library/PreviewDecoder.h"
#include "toolkit/ImageList.h"
#include "toolkit/PopupMenu.h"
#include "video/VideoPlayer.h"
#include "web/BrowserEvents.h"

namespace lv {

struct GradientColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct Application {
    // Objects, in creation order. Subsystems join here as they are built.
    std::unique_ptr<VideoPlayer> videoPlayer;
    std::unique_ptr<toolkit::PopupMenu> folderMenu;
    std::unique_ptr<toolkit::PopupMenu> skinMenu;
    std::unique_ptr<GradientColour> gradientColour;
    std::unique_ptr<toolkit::ImageList> panelImageList;
    // Decodes the web catalog's previews into panelImageList; stopped before it goes.
    std::unique_ptr<PreviewDecoder> previewDecoder;
    std::unique_ptr<MemoryImage> firstMemoryImage;
    std::unique_ptr<MemoryImage> secondMemoryImage;
    std::unique_ptr<BrowserEvents> browserEvents;

    // Values, set later by the handlers that own them.
    std::string catalogRoot;
    bool videoMode = false;
    int checkMarkPicture = 0;
    int markedVideoItem = 0;
    int rightClickedWebItem = 0;
    int gradientStage = 0;

    HWND mainWindow = nullptr;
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
