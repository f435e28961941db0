#include "app/Privileges.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/Log.h"

namespace lv {

namespace {
// PROCESS_ALL_ACCESS as Windows XP's headers have it (newer headers give 0x1FFFFF, which
// XP refuses).
constexpr DWORD kProcessAllAccessXp = 0x1F0FFF;
// Every right on the token (0xF01FF), TOKEN_ADJUST_PRIVILEGES among them.
constexpr DWORD kTokenAllAccess = TOKEN_ALL_ACCESS;
static_assert(kTokenAllAccess == 0xF01FF);
}  // namespace

bool EnableDebugPrivilege() {
    UniqueHandle process(OpenProcess(kProcessAllAccessXp, FALSE, GetCurrentProcessId()));
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, static_cast<bool>(process));
    UniqueHandle token;
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, OpenProcessToken(process.get(), kTokenAllAccess, token.put()));
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid));
    // The privilege is the token's, which is the process's: it stays enabled after the
    // handle is closed.
    const bool adjusted = LV_LOG_IF_WIN32_FALSE(AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr));
    // Success with ERROR_NOT_ALL_ASSIGNED: the account does not hold the privilege.
    if (adjusted && GetLastError() == ERROR_NOT_ALL_ASSIGNED) LV_LOG_WARN("the account holds no SeDebugPrivilege");
    return adjusted;
}

bool SetHighPriority() { return LV_LOG_IF_WIN32_FALSE(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS)); }

}  // namespace lv
