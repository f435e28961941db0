#include "desktop/HostWindow.h"

// Placeholder until the desktop host lands.
namespace lv {

void LoadHostWindow(HWND) {}
HWND HostWindowHandle() { return nullptr; }
HWND BrowserSurface() { return nullptr; }
HWND VideoSurface() { return nullptr; }

}  // namespace lv
