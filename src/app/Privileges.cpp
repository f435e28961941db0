#include "app/Privileges.h"

#include <windows.h>

#include "base/Log.h"

namespace lv {

// PROCESS_ALL_ACCESS as Windows XP's headers have it (newer headers give 0x1FFFFF).
constexpr DWORD kProcessAllAccessXp = 0x1F0FFF;

bool EnableDebugPrivilege() {
    HANDLE process = OpenProcess(kProcessAllAccessXp, FALSE, GetCurrentProcessId());
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, process != nullptr);
    HANDLE token = nullptr;  // stays open until the process ends
    bool adjusted = false;
    if (LV_LOG_IF_WIN32_FALSE(OpenProcessToken(process, TOKEN_ALL_ACCESS, &token))) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LV_LOG_IF_WIN32_FALSE(LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid)))
            adjusted = LV_LOG_IF_WIN32_FALSE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
        // Success with ERROR_NOT_ALL_ASSIGNED: the account does not hold the privilege.
        if (adjusted && GetLastError() == ERROR_NOT_ALL_ASSIGNED) LV_LOG_WARN("the account holds no SeDebugPrivilege");
    }
    CloseHandle(process);
    return adjusted;
}

bool SetHighPriority() { return LV_LOG_IF_WIN32_FALSE(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS)); }

}  // namespace lv
