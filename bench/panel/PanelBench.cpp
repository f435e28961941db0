// CPU of the program with the gradient skin and no wallpaper playing: the panel shown,
// then hidden (where the gradient only counts its colour on). Black, whose timer is off,
// is the floor the hidden panel is compared with.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ProgramFixture.h"
#include "DesktopShellFixture.h"
#include "settings/Settings.h"

namespace {

using namespace lvtest;

ULONGLONG CpuTime100ns(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    auto value = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
}

// Share of one core over the period, in percent.
double CorePercent(HANDLE process, DWORD periodMs) {
    ULONGLONG before = CpuTime100ns(process);
    DWORD start = GetTickCount();
    PumpMessages(periodMs);
    DWORD elapsed = GetTickCount() - start;
    return (CpuTime100ns(process) - before) / 1e4 / elapsed * 100.0;
}

struct Phases {
    double shown = 0;
    double hidden = 0;
};

Phases Measure(const char* skin, DWORD periodMs) {
    Phases phases;
    ProgramFixture program;
    lv::WriteProfileStringAtomic(program.runDirectory() / "Settings.ini", "Catalog", "皮肤", skin);
    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy, 60000);
    if (!panel) {
        std::printf("bench/panel: the panel did not come up\n");
        return phases;
    }
    PumpMessages(3000);  // start-up and any fade-in are over
    phases.shown = CorePercent(copy->handle, periodMs);
    ShowWindow(panel, SW_HIDE);
    PumpMessages(1000);
    phases.hidden = CorePercent(copy->handle, periodMs);
    ShowWindow(panel, SW_SHOWNA);
    return phases;
}

}  // namespace

int main() {
    DesktopShell shell("classic");
    const DWORD period = 15000;
    Phases gradient = Measure("1", period);
    Phases black = Measure("2", period);
    std::printf("panel, gradient skin, no wallpaper: shown %.2f %% of a core, hidden %.2f %% (goal <= 0.5 %%)\n",
                gradient.shown, gradient.hidden);
    std::printf("panel, black skin (no timer): shown %.2f %%, hidden %.2f %%\n", black.shown, black.hidden);
    if (gradient.shown > 0) std::printf("ratio hidden / shown with the gradient: %.3f\n", gradient.hidden / gradient.shown);
    if (black.hidden > 0) std::printf("ratio gradient hidden / black hidden: %.2fx\n", gradient.hidden / black.hidden);
    return 0;
}
