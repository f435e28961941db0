// CPU of the program with the gradient skin and no wallpaper playing: the panel shown,
// then hidden (where the gradient only counts its colour on). Black, whose timer is off,
// is the floor the hidden panel is compared with.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ProgramFixture.h"
#include "DesktopShellFixture.h"
#include "TestSupport.h"
#include "settings/Settings.h"

namespace {

using namespace lvtest;

// Wine's process times are not the kernel's: read the kernel's own count for the
// program's Unix process, found by the command line Wine gives it.
std::string UnixProcessOf(const std::string& programPath) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::string found;
    do {
        if (data.cFileName[0] < '0' || data.cFileName[0] > '9') continue;
        std::string cmdline = ReadProcFile(std::string("Z:\\proc\\") + data.cFileName + "\\cmdline");
        if (cmdline.rfind(programPath, 0) == 0) found = data.cFileName;
    } while (found.empty() && FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

// User plus system clock ticks (1/100 s) of a Unix process, all its threads.
long long CpuTicks(const std::string& unixPid) {
    std::string stat = ReadProcFile("Z:\\proc\\" + unixPid + "\\stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    long long utime = 0, stime = 0;
    // After the name: state, then fields 4 to 13, then utime and stime (fields 14, 15).
    if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &utime,
                    &stime) != 2)
        return 0;
    return utime + stime;
}

// Share of one core over the period, in percent.
double CorePercent(const std::string& unixPid, DWORD periodMs) {
    long long before = CpuTicks(unixPid);
    DWORD start = GetTickCount();
    PumpMessages(periodMs);
    DWORD elapsed = GetTickCount() - start;
    return (CpuTicks(unixPid) - before) * 10.0 / elapsed * 100.0;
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
    const std::string unixPid = UnixProcessOf(program.runDirectory().programPath());
    if (unixPid.empty()) {
        std::printf("bench/panel: the program's process was not found\n");
        return phases;
    }
    phases.shown = CorePercent(unixPid, periodMs);
    ShowWindow(panel, SW_HIDE);
    PumpMessages(1000);
    phases.hidden = CorePercent(unixPid, periodMs);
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
