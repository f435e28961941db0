#pragma once

namespace lv {

// Enables SeDebugPrivilege in the process token; the result of the adjustment call.
bool EnableDebugPrivilege();
// Moves the process into the high priority class.
bool SetHighPriority();

}  // namespace lv
