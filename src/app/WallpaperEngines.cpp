#include "app/WallpaperEngines.h"

#include "web/WebWallpaper.h"

namespace lv {

void WallpaperEngines::CreateBrowser(HWND surface, int width, int height) {
    CreateBrowserOnSurface(surface, width, height);
}

void WallpaperEngines::CreateVideoEngine(HWND surface, int x, int y, int width, int height) {
    player_.Create(surface, x, y, width, height);
}

}  // namespace lv
