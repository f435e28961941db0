#pragma once
// The message loop of a window shown modally by a panel handler: runs until the window
// is gone. Keys go first to takeKey (true: taken), then to the Tab handling. An optional
// handle wakes the loop when signalled and calls onSignal. When the program is ending,
// the quit is left for the main loop and the window destroyed.
#include <windows.h>

#include <functional>

namespace lv::panel {

void RunModalLoop(const HWND& window, const std::function<bool(const MSG&)>& takeKey, HANDLE signal = nullptr,
                  const std::function<void()>& onSignal = {});

}  // namespace lv::panel
