#include "app/SingleInstance.h"

#include <tlhelp32.h>

#include "base/Handles.h"
#include "base/Text.h"

namespace lv {
namespace {

// Holds the marker for the life of the process; the system removes it when we end.
HANDLE g_markerEvent = nullptr;

std::string LowerAscii(std::string s) {
    CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

std::string OwnExeName() {
    char path[MAX_PATH * 2] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(LastPiece(path, "\\"));
}

void PumpPendingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

DWORD FindProcessByExeName(const std::string& exeName) {
    UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    const std::string wanted = LowerAscii(exeName);
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32 entry{sizeof entry};
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        // Skipping ourselves matters: a snapshot may list the new copy first.
        if (entry.th32ProcessID != self && LowerAscii(entry.szExeFile) == wanted) return entry.th32ProcessID;
    }
    return 0;
}

HWND FindProcessWindow(DWORD processId, DWORD limitMs) {
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    while (GetTickCount() - start < limitMs) {
        window = FindWindowExA(nullptr, window, nullptr, nullptr);
        if (window && IsWindowVisible(window)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId) return window;
        }
        PumpPendingMessages();
    }
    return nullptr;
}

void BringWindowForward(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
}

bool EnsureSingleInstance(const char* eventName) {
    // Creating (not opening, then creating) closes the window in which two copies
    // started together would both see no event.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, eventName);
    if (event && GetLastError() != ERROR_ALREADY_EXISTS) {
        g_markerEvent = event;
        return true;
    }
    if (!event) return true;  // the name is taken by another kind of object: run unmarked
    CloseHandle(event);

    if (DWORD process = FindProcessByExeName(OwnExeName())) {
        if (HWND window = FindProcessWindow(process, 100)) BringWindowForward(window);
    }
    return false;
}

}  // namespace lv
