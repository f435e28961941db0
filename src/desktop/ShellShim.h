#pragma once
// What the desktop layer relies on in the Windows shell beyond its documented interface,
// in one place. Under Wine there is no such shell: tools/desktop-shell stands in for it
// and answers the same way, so everything here is the same code on both.
#include <windows.h>

namespace lv {

// Sent to "Progman": the shell splits the desktop into the icon layer and a "WorkerW"
// behind it (undocumented; the newer layout keeps the icon view under "Progman").
inline constexpr UINT kSplitDesktopMessage = 0x052C;
// How long the shell may take to answer it before embedding goes on without.
inline constexpr UINT kShellAnswerTimeoutMs = 1000;

}  // namespace lv
