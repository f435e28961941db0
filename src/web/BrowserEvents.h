#pragma once
// The event object handed to the browser engine: its first field is the table of the
// LVB_EVENT_COUNT operations the engine calls, each with the object first and a fixed
// number of 32-bit words, on a thread of the engine's. The events that matter go on to
// the browsers' owner.
#include <windows.h>

#include "lumivane_browser.h"

namespace lv {

class WallpaperBrowsers;

class BrowserEvents {
public:
    explicit BrowserEvents(WallpaperBrowsers& browsers);
    BrowserEvents(const BrowserEvents&) = delete;
    BrowserEvents& operator=(const BrowserEvents&) = delete;
    lvb_events* raw() { return reinterpret_cast<lvb_events*>(this); }
    WallpaperBrowsers& browsers() { return browsers_; }

private:
    const void* const* operations_;  // first: the engine reads the table from here
    WallpaperBrowsers& browsers_;
};

}  // namespace lv
