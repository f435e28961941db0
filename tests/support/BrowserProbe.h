#pragma once
// What tests read back from the real browser engine of this process: frames received
// by a browser (the test process's web wallpaper's when none is named), and script
// results from its main frame.
#include <windows.h>

#include <string>

#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace lvtest {

// Screencast frames the bridge has received and drawn for the browser
// (elibGetFrameStatistics, a bridge extension not bound by the program).
inline void BrowserFrameStatistics(int& received, int& shown, HWND browserWindow = nullptr) {
    using FrameStatistics = int(__stdcall*)(uint32_t, int*, int*);
    auto statistics = reinterpret_cast<FrameStatistics>(
        GetProcAddress(GetModuleHandleA("libtransfer.dll"), "elibGetFrameStatistics"));
    lv::BrowserObject browser = lv::GetBrowserObject(browserWindow ? browserWindow : Web().browserWindow());
    received = shown = 0;
    if (statistics) statistics(browser.reference(), &received, &shown);
}

inline int BrowserFramesReceived(HWND browserWindow = nullptr) {
    int received = 0, shown = 0;
    BrowserFrameStatistics(received, shown, browserWindow);
    return received;
}

inline int BrowserFramesShown() {
    int received = 0, shown = 0;
    BrowserFrameStatistics(received, shown);
    return shown;
}

// The main frame's result for the script, as text.
inline std::string EvaluateInMainFrame(const std::string& code) {
    lv::BrowserObject browser = lv::GetBrowserObject(lvtest::Web().browserWindow());
    lv::FrameObject frame = browser.GetMainFrame();
    std::string result;
    frame.ExecuteJavaScriptEx(code, result);
    return result;
}

}  // namespace lvtest
