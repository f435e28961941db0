#include "app/Privileges.h"

#include <windows.h>

namespace lv {

bool EnableDebugPrivilege() {
    HANDLE process = OpenProcess(0x1F0FFF, FALSE, GetCurrentProcessId());
    if (!process) return false;
    HANDLE token = nullptr;  // stays open until the process ends
    BOOL adjusted = FALSE;
    if (OpenProcessToken(process, 0xF01FF, &token)) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid))
            adjusted = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(process);
    return adjusted != FALSE;
}

bool SetHighPriority() { return SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS) != FALSE; }

}  // namespace lv
