// Plays a clip full screen through APlayerCaller.dll for the benchmark script, which
// measures the CPU of the whole Wine process tree from /proc. Prints one line per phase.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "APlayerCaller.h"

namespace {
// Set by the engine's callbacks and polled by main, which starts measuring once both are true.
bool g_ready = false;
bool g_showing = false;
void __stdcall OnProgress(int, int, int) {}
// Only a status without an error counts as showing, so a failed open leaves main waiting until its
// time limit.
void __stdcall OnStatus(int, int error) { if (error == 0) g_showing = true; }
void __stdcall OnReady() { g_ready = true; }
void __stdcall OnCodecMissing(const char* name) { std::printf("MISSING %s\n", name); std::fflush(stdout); }

// Keeps messages flowing for the given time. The wait ends on input or after 20 ms, so the process
// sleeps in between and adds little CPU of its own to the measurement. The unsigned subtraction
// stays right when the tick count wraps.
void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

// Marks a phase for the script reading the output. The flush matters: through a pipe the line
// would otherwise sit in the buffer and arrive long after the phase began.
void Phase(const char* name) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("%s working_set_kb=%lu peak_kb=%lu\n", name, static_cast<unsigned long>(counters.WorkingSetSize / 1024),
                static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024));
    std::fflush(stdout);
}
}  // namespace

// The signature comes from the header through decltype, while the address is looked up at run
// time. A missing export gives null, so main checks all four before the first call.
template <typename F>
F Bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_video <clip> <play seconds> <pause seconds>\n");
        return 2;
    }
    // The engine beside this program, by full path, as the program binds it.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dll(self);
    dll = dll.substr(0, dll.find_last_of('\\')) + "\\APlayerCaller.dll";
    // With this flag and a full path, the DLLs the engine itself needs are searched for in the
    // engine's folder first.
    HMODULE engine = LoadLibraryExA(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    auto create = Bind<decltype(&APlayer_Create)>(engine, "APlayer_Create");
    auto open = Bind<decltype(&APlayer_OpenA)>(engine, "APlayer_OpenA");
    auto pause = Bind<decltype(&APlayer_Pause)>(engine, "APlayer_Pause");
    auto destroy = Bind<decltype(&APlayer_Destroy)>(engine, "APlayer_Destroy");
    if (!create || !open || !pause || !destroy) {
        std::printf("FAILED engine\n");
        return 1;
    }
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VideoBench";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "VideoBench", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                wc.hInstance, nullptr);
    int h = create(host, 0, 0, width, height, OnProgress, OnStatus, OnReady, 0, 0, 0, OnCodecMissing, 0);
    if (!h || !open(h, argv[1])) {
        std::printf("FAILED open\n");
        return 1;
    }
    DWORD start = GetTickCount();
    while (!(g_ready && g_showing) && GetTickCount() - start < 20000) Pump(20);
    Pump(1000);  // past the start-up
    Phase("PLAYING");
    // The argument is in whole seconds: "12" pumps for 12000 ms between PLAYING and PLAYED.
    Pump(static_cast<DWORD>(std::atoi(argv[2]) * 1000));
    Phase("PLAYED");
    pause(h);
    // One second for the pause to take hold, so that the stretch from PAUSED to DONE holds paused
    // time only.
    Pump(1000);
    Phase("PAUSED");
    Pump(static_cast<DWORD>(std::atoi(argv[3]) * 1000));
    Phase("DONE");
    // The player goes before the window it was created on.
    destroy(h);
    DestroyWindow(host);
    return 0;
}
