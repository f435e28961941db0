// What the idle and soak benchmarks ask of the running program from the Windows side.
//   program-probe stats          one line: handles gdi user private_bytes threads (Lumivane.exe);
//                                where Wine reports no count (handles, GDI, USER objects) the
//                                handles are counted by duplicating each, USER objects become
//                                the process's windows, and GDI objects read -1
//   program-probe press NAME     clicks the panel control NAME; exit code 2 when it is missing
//   program-probe close          closes the panel as the user would and waits for the end
//   program-probe set-text NAME TEXT    sets the text of the panel control NAME
//   program-probe click NAME X Y [double]   clicks the control at X, Y of its client area
//   program-probe restart-shell  asks the desktop stand-in to restart
//   program-probe selection NAME prints the 1-based selection of the list NAME (0: none)
//   program-probe handles        the program's handles by type, one "type count" line each,
//                                then one "file NAME" line per file handle
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// Handle values are multiples of 4 handed out from the lowest free one.
DWORD CountHandlesByDuplicating(HANDLE process) {
    constexpr ULONG_PTR kLastValue = 0x20000;
    DWORD count = 0;
    for (ULONG_PTR value = 4; value < kLastValue; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
        }
    }
    return count;
}

// NtQueryObject's answers for a handle of ours: its type's name and, where it has one, its name.
struct ObjectText {
    USHORT length;
    USHORT maximumLength;
    wchar_t* buffer;
};
using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
constexpr int kObjectNameInformation = 1;
constexpr int kObjectTypeInformation = 2;

std::string ObjectTextOf(QueryObject query, HANDLE handle, int what) {
    alignas(8) unsigned char buffer[4096] = {};
    if (query(handle, what, buffer, sizeof buffer - 2, nullptr) < 0) return {};
    const auto* text = reinterpret_cast<const ObjectText*>(buffer);
    if (!text->buffer || !text->length) return {};
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text->buffer, text->length / 2, utf8, sizeof utf8 - 1, nullptr, nullptr);
    return utf8;
}

int PrintHandles() {
    ProgramProcess program = FindProgram();
    HANDLE process = program.id ? OpenProcess(PROCESS_DUP_HANDLE, FALSE, program.id) : nullptr;
    auto query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    if (!process || !query) {
        std::printf("none\n");
        return 2;
    }
    std::map<std::string, int> byType;
    std::vector<std::string> files;
    for (ULONG_PTR value = 4; value < 0x20000; value += 4) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            continue;
        std::string type = ObjectTextOf(query, copy, kObjectTypeInformation);
        ++byType[type.empty() ? "?" : type];
        if (type == "File") files.push_back(ObjectTextOf(query, copy, kObjectNameInformation));
        CloseHandle(copy);
    }
    CloseHandle(process);
    for (const auto& [type, count] : byType) std::printf("%s %d\n", type.c_str(), count);
    for (const std::string& name : files) std::printf("file %s\n", name.empty() ? "(no name)" : name.c_str());
    return 0;
}

struct WindowCount {
    DWORD processId;
    DWORD windows;
};

BOOL CALLBACK CountChild(HWND window, LPARAM lParam) {
    ++reinterpret_cast<WindowCount*>(lParam)->windows;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM lParam) {
    auto* count = reinterpret_cast<WindowCount*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != count->processId) return TRUE;
    ++count->windows;
    EnumChildWindows(window, CountChild, lParam);
    return TRUE;
}

int PrintStats() {
    ProgramProcess program = FindProgram();
    HANDLE process = program.id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.id) : nullptr;
    if (!process) {
        std::printf("none\n");
        return 2;
    }
    HANDLE duplicable = OpenProcess(PROCESS_DUP_HANDLE, FALSE, program.id);
    DWORD handles = 0;
    GetProcessHandleCount(process, &handles);
    if (handles == 0 && duplicable) handles = CountHandlesByDuplicating(duplicable);
    if (duplicable) CloseHandle(duplicable);
    long gdi = static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS));
    long user = static_cast<long>(GetGuiResources(process, GR_USEROBJECTS));
    if (gdi == 0) gdi = -1;
    if (user == 0) {
        WindowCount count{program.id, 0};
        EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
        user = static_cast<long>(count.windows);
    }
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    // The commit charge is the private bytes on Windows; Wine fills only that one.
    const SIZE_T privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    std::printf("%lu %ld %ld %lu %lu\n", handles, gdi, user, static_cast<unsigned long>(privateBytes),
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

int PrintSelection(const std::string& name) {
    HWND panel = PanelOf(FindProgram().id);
    HWND list = panel ? lvtest::FindControl(panel, name) : nullptr;
    DWORD_PTR index = 0;
    if (!list || !SendMessageTimeoutA(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &index)) return 2;
    std::printf("%ld\n", static_cast<long>(static_cast<LRESULT>(index)) + 1);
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
    if (argc >= 3 && std::strcmp(argv[1], "selection") == 0) return PrintSelection(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "handles") == 0) return PrintHandles();
    std::fprintf(stderr, "usage: program-probe stats | press NAME | close | set-text NAME TEXT | click NAME X Y [double] | restart-shell | selection NAME | handles\n");
    return 1;
}
