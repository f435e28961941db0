#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

namespace lvtest {

HWND PanelWindowOf(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowText(w) == "Lumivane"; });
}

HWND MainWindowOf(DWORD processId) {
    for (HWND window : TopLevelWindowsOf(processId))
        if (WindowClass(window) == "Lumivane.MainWindow") return window;
    return nullptr;
}

int PanelOpacity(HWND panel) {
    if (!(GetWindowLongA(panel, GWL_EXSTYLE) & WS_EX_LAYERED)) return 255;
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(panel, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return 255;
    return alpha;
}

namespace {
struct ClassSearch {
    DWORD processId;
    const char* className;
    HWND found;
};
BOOL CALLBACK MatchChild(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<ClassSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && WindowClass(window) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
BOOL CALLBACK SearchTopLevel(HWND window, LPARAM p) {
    if (MatchChild(window, p)) EnumChildWindows(window, MatchChild, p);
    return reinterpret_cast<ClassSearch*>(p)->found == nullptr;
}
}  // namespace

HWND WindowOfProcessWithClass(DWORD processId, const char* className) {
    ClassSearch search{processId, className, nullptr};
    EnumWindows(SearchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WineTrayWindow() {
    HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    return tray ? tray : FindWindowA(nullptr, "Wine System Tray");
}

POINT FirstTrayIconPoint() {
    POINT point{GetSystemMetrics(SM_CXSMICON) / 2 + 2, GetSystemMetrics(SM_CYSMICON) / 2 + 2};
    ClientToScreen(WineTrayWindow(), &point);
    return point;
}

namespace {
void SendMouse(std::initializer_list<DWORD> flags) {
    for (DWORD f : flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = f;
        SendInput(1, &input, sizeof input);
    }
}
}  // namespace

void ClickFirstTrayIcon(TrayClick click) {
    const POINT point = FirstTrayIconPoint();
    SetCursorPos(point.x, point.y);
    SendMouse({MOUSEEVENTF_MOVE});
    PumpMessages(300);
    switch (click) {
    case TrayClick::kLeft: SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}); break;
    case TrayClick::kDouble:
        SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
        break;
    case TrayClick::kRight: SendMouse({MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP}); break;
    }
    PumpMessages(100);
}

void ProgramFixture::StageBrowser() const {
    const std::string run = runDirectory_.path();
    MakeDirectories(run + "\\Cef3-Library");
    CopyFileA((DistDirectory() + "\\Installer32.dll").c_str(), (run + "\\Installer32.dll").c_str(), FALSE);
    CopyFileA((DistDirectory() + "\\Cef3-Library\\libtransfer.dll").c_str(),
              (run + "\\Cef3-Library\\libtransfer.dll").c_str(), FALSE);
}

void WaitUntilPastStartWithWindows() {
    constexpr DWORD kStartWithWindowsMs = 300000 + 5000;
    const DWORD now = GetTickCount();
    if (now < kStartWithWindowsMs) Sleep(kStartWithWindowsMs - now);
}

ProgramFixture::ProgramFixture(ProgramBuild build) {
    if (build == ProgramBuild::kQuickSplash)
        CopyFileA((BuildDirectory() + "\\tests\\quick-splash\\Lumivane.exe").c_str(),
                  runDirectory_.programPath().c_str(), FALSE);
}

ProgramFixture::~ProgramFixture() {
    for (auto& p : processes_) {
        if (HWND panel = MainWindowOf(p->id)) PostMessageA(panel, WM_CLOSE, 0, 0);
        // The panel fades out for about two seconds before the program ends.
        if (p->Wait(10000) == STILL_ACTIVE) p->Kill();
    }
    // A failing case shows what the program itself noted.
    if (::testing::Test::HasFailure()) {
        const std::string log = ReadFileBytes(runDirectory_ / "Lumivane.log");
        std::printf("--- Lumivane.log ---\n%s--- end of Lumivane.log ---\n", log.c_str());
    }
}

Process& ProgramFixture::Start() {
    WaitUntilPastStartWithWindows();
    processes_.push_back(std::make_unique<Process>(
        StartProcess("\"" + runDirectory_.programPath() + "\"", runDirectory_.path())));
    return *processes_.back();
}

HWND ProgramFixture::StartAndWaitForPanel(Process** started, DWORD timeoutMs) {
    Process& p = Start();
    if (started) *started = &p;
    HWND panel = nullptr;
    WaitUntil([&] { return (panel = PanelWindowOf(p.id)) != nullptr && PanelOpacity(panel) == 255; }, timeoutMs);
    return panel;
}

}  // namespace lvtest
