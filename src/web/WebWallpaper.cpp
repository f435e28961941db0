#include "web/WebWallpaper.h"

namespace lv {

void CreateBrowserOnSurface(HWND, int, int) {}
void ClearWebPage() {}
void LoadWebWallpaper(const std::string&) {}

}  // namespace lv
