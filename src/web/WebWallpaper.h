#pragma once
// The program's side of the web wallpaper. Placeholder until the browser engine lands.
#include <windows.h>

#include <string>

namespace lv {

// Host window creation step: fills the browser settings, hands them to the engine and
// creates the browser on the surface.
void CreateBrowserOnSurface(HWND surface, int width, int height);
// Replaces the page by an empty one.
void ClearWebPage();
// Loads catalog root + "\" + folderName + "\index.html".
void LoadWebWallpaper(const std::string& folderName);

}  // namespace lv
