#pragma once
// The event object handed to the browser engine: its first field is the table of the
// LVB_EVENT_COUNT operations the engine calls, each with the object first and a fixed
// number of 32-bit words, on a thread of the engine's. It holds no data.
#include <windows.h>

#include "lumivane_browser.h"

namespace lv {

class BrowserEvents {
public:
    BrowserEvents();
    ~BrowserEvents();
    BrowserEvents(const BrowserEvents&) = delete;
    BrowserEvents& operator=(const BrowserEvents&) = delete;
    lvb_events* raw() { return reinterpret_cast<lvb_events*>(this); }
    // The one event object of the process (the application's), or null.
    static BrowserEvents* Instance();

private:
    const void* const* operations_;
};

// The browser's window handle, 0 until the engine has reported the browser. Only the
// browser-reported event writes it (one 32-bit write, from the engine's thread).
HWND BrowserWindow();

}  // namespace lv
