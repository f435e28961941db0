#include "web/BrowserEvents.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/Log.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"

namespace lv {

namespace {

using Word = uint32_t;

template <size_t>
using WordAt = Word;

// An operation the program does nothing for; with an answer or without one.
template <int Answer, typename Indexes>
struct Answers;
template <int Answer, size_t... I>
struct Answers<Answer, std::index_sequence<I...>> {
    static intptr_t __stdcall Call(BrowserEvents*, WordAt<I>...) { return Answer; }
};
template <typename Indexes>
struct Silent;
template <size_t... I>
struct Silent<std::index_sequence<I...>> {
    static void __stdcall Call(BrowserEvents*, WordAt<I>...) {}
};

template <size_t Words, int Answer>
const void* Answering() {
    return reinterpret_cast<const void*>(&Answers<Answer, std::make_index_sequence<Words>>::Call);
}
template <size_t Words>
const void* Nothing() {
    return reinterpret_cast<const void*>(&Silent<std::make_index_sequence<Words>>::Call);
}

// The engine's command line, before the browser starts.
void __stdcall OnCommandLine(BrowserEvents*, CommandLineObject* commandLine) {
    try {
        if (!commandLine) return;
        commandLine->AddCmdAppendSwitch("enable-system-flash");
        commandLine->AddCmdAppendSwitchWithValue("--touch-events", "enabled");
    }
    LV_CATCH_LOG()
}

// A page asks for a new window; its address is loaded into the frame named instead.
intptr_t __stdcall OnNewWindow(BrowserEvents*, Word, FrameObject* frame, const char* url, Word, Word, Word) {
    try {
        if (frame) frame->LoadURL(url ? url : "");
    }
    LV_CATCH_LOG()
    return 1;
}

// The browser exists.
void __stdcall OnBrowserReported(BrowserEvents* events, BrowserObject* browser) {
    try {
        if (events && browser) events->browsers().OnBrowserReported(browser->GetWindowHandle());
    }
    LV_CATCH_LOG()
}

// The browser is going away (closed, or its process ended).
void __stdcall OnBrowserGone(BrowserEvents*, BrowserObject* browser) {
    try {
        HWND window = browser ? browser->GetWindowHandle() : nullptr;
        LV_LOG_WARN("browser exited: the engine reports the browser of window %p gone", static_cast<void*>(window));
    }
    LV_CATCH_LOG()
}

// 0 lets a developer-tools window close; the wallpaper's browser stays.
intptr_t __stdcall OnClose(BrowserEvents*, BrowserObject* browser) {
    try {
        if (!browser) return 1;
        char title[16] = {};
        HWND window = browser->GetWindowHandle();
        int length = window ? GetWindowTextA(window, title, sizeof title) : 0;
        return (length == 8 && std::strcmp(title, "DevTools") == 0) ? 0 : 1;
    }
    LV_CATCH_LOG_RETURN(1)
}

// The engine's table by slot number. The slots this program answers are set by name;
// every other slot gets an operation that takes the words the table gives it and does
// nothing (or gives the answer the table expects), so that a call of any slot leaves the
// stack as it found it.
struct Operations {
    const void* slots[LVB_EVENT_COUNT];
    const void*& operator[](int slot) { return slots[slot - 1]; }
};

const void* const* OperationTable() {
    static const Operations table = [] {
        Operations t{{
            nullptr,            Nothing<0>(),       Answering<5, 0>(),  Nothing<3>(),       Nothing<3>(),
            Nothing<2>(),       Nothing<2>(),       Nothing<4>(),       nullptr,            nullptr,
            Answering<1, 0>(),  nullptr,            Nothing<4>(),       Nothing<2>(),       Nothing<4>(),
            Nothing<4>(),       Answering<4, 0>(),  Answering<2, 1>(),  Answering<5, 0>(),  Nothing<6>(),
            Nothing<4>(),       Nothing<4>(),       Answering<4, 0>(),  Nothing<2>(),       Nothing<2>(),
            Answering<2, 0>(),  Answering<9, -1>(), nullptr,            Nothing<2>(),       Answering<7, 0>(),
            Answering<8, -1>(), Answering<5, 0>(),  Nothing<1>(),
        }};
        t[LVB_EVENT_COMMAND_LINE] = reinterpret_cast<const void*>(&OnCommandLine);
        t[LVB_EVENT_NEW_WINDOW] = reinterpret_cast<const void*>(&OnNewWindow);
        t[LVB_EVENT_BROWSER_CREATED] = reinterpret_cast<const void*>(&OnBrowserReported);
        t[LVB_EVENT_BROWSER_GONE] = reinterpret_cast<const void*>(&OnBrowserGone);
        t[LVB_EVENT_CLOSE] = reinterpret_cast<const void*>(&OnClose);
        return t;
    }();
    return table.slots;
}

}  // namespace

BrowserEvents::BrowserEvents(WallpaperBrowsers& browsers) : operations_(OperationTable()), browsers_(browsers) {}

}  // namespace lv
