// What the idle and soak benchmarks ask of the running program from the Windows side.
//   program-probe stats          one line: handles gdi user private_bytes threads (Lumivane.exe)
//   program-probe press NAME     clicks the panel control NAME; exit code 2 when it is missing
//   program-probe close          closes the panel as the user would and waits for the end
//   program-probe set-text NAME TEXT    sets the text of the panel control NAME
//   program-probe click NAME X Y [double]   clicks the control at X, Y of its client area
//   program-probe restart-shell  asks the desktop stand-in to restart
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestSupport.h"

namespace {

struct ProgramProcess {
    DWORD id = 0;
    DWORD threads = 0;
};

ProgramProcess FindProgram() {
    ProgramProcess found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry{sizeof entry};
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, "Lumivane.exe") == 0) {
            found = {entry.th32ProcessID, entry.cntThreads};
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}

int PrintStats() {
    ProgramProcess program = FindProgram();
    HANDLE process = program.id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.id) : nullptr;
    if (!process) {
        std::printf("none\n");
        return 2;
    }
    DWORD handles = 0;
    GetProcessHandleCount(process, &handles);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    std::printf("%lu %lu %lu %lu %lu\n", handles, GetGuiResources(process, GR_GDIOBJECTS),
                GetGuiResources(process, GR_USEROBJECTS), static_cast<unsigned long>(memory.PrivateUsage),
                program.threads);
    CloseHandle(process);
    return 0;
}

HWND PanelOf(DWORD processId) {
    if (!processId) return nullptr;
    return lvtest::FindVisibleWindowOf(processId, [](HWND w) { return lvtest::WindowText(w) == "Lumivane"; });
}

int Close() {
    ProgramProcess program = FindProgram();
    HWND panel = PanelOf(program.id);
    if (!panel) return 2;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program.id);
    PostMessageA(panel, WM_CLOSE, 0, 0);
    const bool ended = process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (process) CloseHandle(process);
    return ended ? 0 : 3;
}

int Press(const std::string& name) {
    HWND panel = PanelOf(FindProgram().id);
    HWND control = panel ? lvtest::FindControl(panel, name) : nullptr;
    if (!control) return 2;
    RECT client{};
    GetClientRect(control, &client);
    const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageA(control, WM_LBUTTONUP, 0, middle);
    return 0;
}

int SetText(const std::string& name, const char* text) {
    HWND panel = PanelOf(FindProgram().id);
    HWND control = panel ? lvtest::FindControl(panel, name) : nullptr;
    if (!control) return 2;
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return 0;
}

int Click(const std::string& name, int x, int y, bool twice) {
    HWND panel = PanelOf(FindProgram().id);
    HWND control = panel ? lvtest::FindControl(panel, name) : nullptr;
    if (!control) return 2;
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(control, WM_LBUTTONUP, 0, at);
    if (twice) {
        SendMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(control, WM_LBUTTONUP, 0, at);
    }
    return 0;
}

int RestartShell() {
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, "LumivaneDesktopShell.Restart");
    if (!event) return 2;
    SetEvent(event);
    CloseHandle(event);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "stats") == 0) return PrintStats();
    if (argc >= 3 && std::strcmp(argv[1], "press") == 0) return Press(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "close") == 0) return Close();
    if (argc >= 4 && std::strcmp(argv[1], "set-text") == 0) return SetText(argv[2], argv[3]);
    if (argc >= 5 && std::strcmp(argv[1], "click") == 0)
        return Click(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc >= 6 && std::strcmp(argv[5], "double") == 0);
    if (argc >= 2 && std::strcmp(argv[1], "restart-shell") == 0) return RestartShell();
    std::fprintf(stderr, "usage: program-probe stats | press NAME | close | set-text NAME TEXT | click NAME X Y [double] | restart-shell\n");
    return 1;
}
