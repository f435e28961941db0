// Browsers that cannot start, over and over: none found, one that exits at once, one
// whose pipe closes in the middle of a message, one that answers garbage and then
// nothing. Each browser is destroyed while its start fails; nothing is left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>

#include "BrowserProcesses.h"
#include "TestSupport.h"
#include "lumivane_browser.h"

namespace {

using namespace lvtest;

int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{sizeof entry};
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

struct Bridge {
    HMODULE module = nullptr;
    decltype(&elibBasisInterface) basisInterface = nullptr;
    decltype(&elibCreateBrowser) createBrowser = nullptr;
    void(__stdcall* setBrowserProgram)(const char*) = nullptr;

    bool Load() {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string folder = exe;
        folder = folder.substr(0, folder.find_last_of('\\'));
        // As Installer32 loads it: the bridge's own dependencies come from its folder.
        module = LoadLibraryExA((folder + "\\Cef3-Library\\libtransfer.dll").c_str(), nullptr,
                                LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module) return false;
        basisInterface = reinterpret_cast<decltype(basisInterface)>(GetProcAddress(module, "elibBasisInterface"));
        createBrowser = reinterpret_cast<decltype(createBrowser)>(GetProcAddress(module, "elibCreateBrowser"));
        setBrowserProgram = reinterpret_cast<decltype(setBrowserProgram)>(
            GetProcAddress(module, "lvbSetBrowserProgramForTesting"));
        return basisInterface && createBrowser && setBrowserProgram;
    }
};

TEST(FailingStart, TwoHundredFailedStartsLeaveNoThreadAndNoCrash) {
    Bridge bridge;
    ASSERT_TRUE(bridge.Load());
    TempDirectory data;
    const void* noOperations[LVB_EVENT_COUNT] = {};
    static lvb_events events{noOperations};
    lvb_settings settings{};
    std::string userData = data / "UserData", cache = data / "Cache";
    settings.userDataFolder = userData.c_str();
    settings.cacheFolder = cache.c_str();
    bridge.basisInterface(&settings, &events);

    const std::string fakes = BuildDirectory() + "\\tests\\web-data";
    const std::string browsers[] = {
        "/nonexistent/chromium",                            // none found
        "/bin/true",                                        // exits at once
        UnixPathOf(fakes) + "/half-message.sh",               // the pipe closes mid-message
        UnixPathOf(fakes) + "/garbage-then-silence.sh",       // answers garbage, then nothing
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LvFailingStartParent";
    RegisterClassA(&wc);

    auto attempt = [&](int i) {
        bridge.setBrowserProgram(browsers[i % 4].c_str());
        HWND parent = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        EXPECT_EQ(bridge.createBrowser("", parent, 0, 0, 0, 0, 200, 100), 1) << i;
        // Now and then long enough for a start to fail and back off.
        PumpMessages(i % 25 == 0 ? 1500 : (i % 3) * 40);
        DestroyWindow(parent);  // the browser goes, and its start with it
    };
    attempt(0);
    PumpMessages(300);
    const int before = ThreadsOfThisProcess();
    for (int i = 1; i < 200; ++i) attempt(i);
    PumpMessages(300);
    const int after = ThreadsOfThisProcess();
    std::printf("threads before the 199 failing starts: %d, after: %d\n", before, after);
    EXPECT_LE(after, before) << "threads were left behind";
}

}  // namespace
