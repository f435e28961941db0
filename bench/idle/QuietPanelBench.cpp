// The program's panel, shown with nothing changing, run in this process so that every
// paint and timer tick of its windows (the video engine's too) can be counted. Started like
// Lumivane.exe (same objects, same resources) from a run directory without a wallpaper to
// restore, or with a video, which then plays behind the desktop stand-in's icons.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "base/GdiPlus.h"
#include "web/BrowserObjects.h"

namespace {

constexpr DWORD kSettleMs = 12000;
constexpr DWORD kCountMs = 20000;

std::map<std::string, int> g_paints;
std::map<std::string, int> g_timers;
bool g_counting = false;

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

void CountMessage(HWND window, UINT message, WPARAM wParam) {
    if (!g_counting || !window) return;
    if (message == WM_PAINT) ++g_paints[ClassOf(window)];
    else if (message == WM_TIMER) ++g_timers[ClassOf(window) + " timer " + std::to_string(wParam)];
}

// Paints sent straight to a window (UpdateWindow, RedrawWindow) never pass the queue.
LRESULT CALLBACK SentMessages(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        CountMessage(sent->hwnd, sent->message, sent->wParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void PumpUntil(DWORD deadline) {
    MSG msg;
    for (DWORD now = GetTickCount(); now < deadline; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - now, QS_ALLINPUT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            CountMessage(msg.hwnd, msg.message, msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// What a count means against the bound: paints none at all, timers at most once a second
// (one tick more where the window's edges fall between two ticks).
std::string Verdict(const std::string& what, const std::string& name, int count) {
    if (what == "paint") return "OVER";
    if (count <= static_cast<int>(kCountMs / 1000) + 1) return "ok";
    // Required where Wine sends no window events.
    if (name.rfind("Lumivane.CoverWatch timer 2", 0) == 0) return "the cover watch's 500 ms check (no window events)";
    return "OVER";
}

void Report(const char* what, const std::map<std::string, int>& counts) {
    if (counts.empty()) std::printf("  %-44s none  ok\n", what);
    for (const auto& [name, count] : counts) {
        const double perSecond = count * 1000.0 / kCountMs;
        std::printf("  %-44s %5d in %lu s = %.2f/s  %s\n", (std::string(what) + " " + name).c_str(), count,
                    kCountMs / 1000, perSecond, Verdict(what, name, count).c_str());
    }
}

// The panel as the program runs it, counted while nothing changes.
void CountQuietPanel(const std::string& what) {
    lv::Application app;
    lv::InitBrowserRuntime();
    lv::StartGdiPlus();
    lv::MainWindow mainWindow(app);
    mainWindow.Create();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, SentMessages, nullptr, GetCurrentThreadId());
    PumpUntil(GetTickCount() + kSettleMs);
    g_counting = true;
    PumpUntil(GetTickCount() + kCountMs);
    g_counting = false;
    std::printf("shown panel, %s (bound: no painting; no timer above 1/s but the gradient skin's):\n", what.c_str());
    Report("paint", g_paints);
    Report("timer", g_timers);
    std::fflush(stdout);
    UnhookWindowsHookEx(hook);
    PostMessageA(mainWindow.hwnd(), WM_CLOSE, 0, 0);
    PumpUntil(GetTickCount() + 3000);
}

}  // namespace

// The command line names the case ("a video playing" where the run directory has one).
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    std::string what = commandLine ? commandLine : "";
    if (what.size() >= 2 && what.front() == '"' && what.back() == '"') what = what.substr(1, what.size() - 2);
    if (what.empty()) what = "nothing changing";
    CountQuietPanel(what);
    // As the program ends: the browser runtime's threads go with the process.
    ExitProcess(0);
}
