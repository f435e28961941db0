#pragma once
// The program's side of the web wallpaper, one for the test process as the program has
// one: the bridge keeps the address of its event object, so it is never destroyed.
#include "web/WebWallpaper.h"

namespace lvtest {

inline lv::WallpaperBrowsers& Web() {
    static lv::WallpaperBrowsers* const web = new lv::WallpaperBrowsers;
    return *web;
}

}  // namespace lvtest
