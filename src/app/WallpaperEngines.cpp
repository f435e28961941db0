/*
 * Passes the host's two creation steps on: the browser to web_, the video engine to player_.
 */
#include "app/WallpaperEngines.h"


namespace lv {

void WallpaperEngines::CreateBrowser(HWND surface, int width, int height) {
    web_.CreateBrowser(surface, width, height);
}

void WallpaperEngines::CreateVideoEngine(HWND surface, int x, int y, int width, int height) {
    player_.Create(surface, x, y, width, height);
}

}  // namespace lv
