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

// 1: the engine's command line, before the browser starts.
void __stdcall OnCommandLine(BrowserEvents*, CommandLineObject* commandLine) {
    try {
        if (!commandLine) return;
        commandLine->AddCmdAppendSwitch("enable-system-flash");
        commandLine->AddCmdAppendSwitchWithValue("--touch-events", "enabled");
    }
    LV_CATCH_LOG()
}

// 9: a page asks for a new window; its address is loaded into the frame named instead.
intptr_t __stdcall OnNewWindow(BrowserEvents*, Word, FrameObject* frame, const char* url, Word, Word, Word) {
    try {
        if (frame) frame->LoadURL(url ? url : "");
    }
    LV_CATCH_LOG()
    return 1;
}

// 10: the browser exists.
void __stdcall OnBrowserReported(BrowserEvents*, BrowserObject* browser) {
    try {
        if (browser) BrowserReported(browser->GetWindowHandle());
    }
    LV_CATCH_LOG()
}

// 12: the browser is going away (closed, or its process ended).
void __stdcall OnBrowserGone(BrowserEvents*, BrowserObject* browser) {
    try {
        HWND window = browser ? browser->GetWindowHandle() : nullptr;
        LV_LOG_WARN("browser exited: the engine reports the browser of window %p gone", static_cast<void*>(window));
    }
    LV_CATCH_LOG()
}

// 28: 0 lets a developer-tools window close; the wallpaper's browser stays.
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

const void* const kOperations[BrowserEvents::kOperationCount] = {
    reinterpret_cast<const void*>(&OnCommandLine),  // 1
    Nothing<0>(),                                    // 2
    Answering<5, 0>(),                               // 3
    Nothing<3>(),                                    // 4
    Nothing<3>(),                                    // 5
    Nothing<2>(),                                    // 6
    Nothing<2>(),                                    // 7
    Nothing<4>(),                                    // 8
    reinterpret_cast<const void*>(&OnNewWindow),     // 9
    reinterpret_cast<const void*>(&OnBrowserReported),  // 10
    Answering<1, 0>(),                               // 11
    reinterpret_cast<const void*>(&OnBrowserGone),   // 12
    Nothing<4>(),                                    // 13
    Nothing<2>(),                                    // 14
    Nothing<4>(),                                    // 15
    Nothing<4>(),                                    // 16
    Answering<4, 0>(),                               // 17
    Answering<2, 1>(),                               // 18
    Answering<5, 0>(),                               // 19
    Nothing<6>(),                                    // 20
    Nothing<4>(),                                    // 21
    Nothing<4>(),                                    // 22
    Answering<4, 0>(),                               // 23
    Nothing<2>(),                                    // 24
    Nothing<2>(),                                    // 25
    Answering<2, 0>(),                               // 26
    Answering<9, -1>(),                              // 27
    reinterpret_cast<const void*>(&OnClose),         // 28
    Nothing<2>(),                                    // 29
    Answering<7, 0>(),                               // 30
    Answering<8, -1>(),                              // 31
    Answering<5, 0>(),                               // 32
    Nothing<1>(),                                    // 33
};

}  // namespace

static BrowserEvents* g_instance = nullptr;

BrowserEvents::BrowserEvents() : operations_(kOperations) { g_instance = this; }
BrowserEvents::~BrowserEvents() {
    if (g_instance == this) g_instance = nullptr;
}
BrowserEvents* BrowserEvents::Instance() { return g_instance; }


}  // namespace lv
