// What a video costs on two monitors, measured in one run on two 1920 x 1080 monitors:
// one 1080p video on monitor 1 only, the same video on both (one decode, a display on
// each monitor), and two different videos, one on each. Prints the process's CPU
// seconds per second of playback for each and the two ratios against monitor 1 alone.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "APlayerCaller.h"

namespace {

// Ends the process at the first name not found, so an Engine built from these results holds no
// null pointer.
template <typename F>
F Bind(HMODULE module, const char* name) {
    auto function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function) {
        std::printf("no %s in APlayerCaller.dll\n", name);
        std::exit(1);
    }
    return function;
}

// Filled by position in main, so the order of the fields must match the order of the Bind calls
// there.
struct Engine {
    decltype(&APlayer_Create) create;
    decltype(&APlayer_Destroy) destroy;
    decltype(&APlayer_OpenA) open;
    decltype(&APlayer_SetVolume) setVolume;
    decltype(&APlayer_AddDisplay) addDisplay;
};

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < ms) {
        // Wakes after 20 ms at the latest, so the time limit is checked even when no message
        // comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

// User and kernel time of all the process's threads together, so it can grow by more than one
// second per second. FILETIME counts 100 ns units: 25,000,000 of them are 2.5 s.
double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

BOOL CALLBACK AppendMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        auto& rects = *reinterpret_cast<std::vector<RECT>*>(list);
        // The primary monitor goes to the front whatever the enumeration order, so it is
        // monitors[0], the one used for the single-video case.
        if (info.dwFlags & MONITORINFOF_PRIMARY) rects.insert(rects.begin(), info.rcMonitor);
        else rects.push_back(info.rcMonitor);
    }
    return TRUE;
}

// A borderless window over the whole monitor. Sizes are differences because a monitor left of the
// primary has negative coordinates: -1920 to 0 is 1920 wide.
HWND MonitorWindow(const RECT& r) {
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
    return window;
}

// Creates a player filling the window, sets its volume to 0 before opening the clip, and starts
// it. The caller must pass the returned number to destroy.
int Instance(const Engine& e, HWND window, const std::string& clip) {
    RECT client{};
    GetClientRect(window, &client);
    const int h = e.create(window, 0, 0, client.right, client.bottom, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0);
    e.setVolume(h, 0);
    e.open(h, clip.c_str());
    return h;
}

// CPU seconds per second over the measured stretch, after a settling second.
double Measure(DWORD seconds) {
    Pump(1500);
    const double cpu = CpuSeconds();
    const DWORD start = GetTickCount();
    Pump(seconds * 1000);
    // Divides by the time that really passed, since Pump can overrun: 2 CPU seconds over 10.1 s
    // give 0.198.
    return (CpuSeconds() - cpu) / ((GetTickCount() - start) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: bench_monitors CLIP OTHER_CLIP [SECONDS]\n");
        return 2;
    }
    const std::string clip = argv[1], other = argv[2];
    const DWORD seconds = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 10;
    HMODULE module = LoadLibraryA("APlayerCaller.dll");
    if (!module) {
        std::printf("APlayerCaller.dll not loaded\n");
        return 1;
    }
    Engine e{Bind<decltype(&APlayer_Create)>(module, "APlayer_Create"),
             Bind<decltype(&APlayer_Destroy)>(module, "APlayer_Destroy"),
             Bind<decltype(&APlayer_OpenA)>(module, "APlayer_OpenA"),
             Bind<decltype(&APlayer_SetVolume)>(module, "APlayer_SetVolume"),
             Bind<decltype(&APlayer_AddDisplay)>(module, "APlayer_AddDisplay")};
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AppendMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.size() < 2) {
        std::printf("two monitors needed, %u found\n", static_cast<unsigned>(monitors.size()));
        return 1;
    }
    HWND first = MonitorWindow(monitors[0]);
    HWND second = MonitorWindow(monitors[1]);

    int h = Instance(e, first, clip);
    const double one = Measure(seconds);
    RECT client{};
    GetClientRect(second, &client);
    // The running player gets a second display instead of a second instance, which is what sets
    // this case apart from the two-video one.
    e.addDisplay(h, second, 0, 0, client.right, client.bottom);
    const double both = Measure(seconds);
    // Must end before the next case, or its work would be counted in the process's CPU time there
    // too.
    e.destroy(h);

    h = Instance(e, first, clip);
    const int h2 = Instance(e, second, other);
    const double two = Measure(seconds);
    e.destroy(h);
    e.destroy(h2);

    // Each ratio is against the single-video figure of this same run: 0.26 after 0.20 prints
    // 1.30x.
    std::printf("one 1080p video, monitor 1 only:       %.3f CPU s/s\n", one);
    std::printf("the same video on both monitors:       %.3f CPU s/s  %.2fx (bound 1.3x)\n", both, both / one);
    std::printf("two different videos, one per monitor: %.3f CPU s/s  %.2fx\n", two, two / one);
    return 0;
}
