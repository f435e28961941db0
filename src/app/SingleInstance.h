#pragma once
#include <windows.h>

#include <string>

namespace lv {

// The named event whose existence marks a running copy. Fixed: copies of every version
// recognise each other by this name alone.
constexpr char kRunningCopyEventName[] = "1g794";

// True in the first copy. A later copy brings the running copy's window forward and
// gets false: it is to end without a window of its own.
bool EnsureSingleInstance(const char* eventName);

// First process other than this one whose executable name matches (ignoring case), or 0.
DWORD FindProcessByExeName(const std::string& exeName);
// First visible top-level window of the process, searched for at most limitMs.
HWND FindProcessWindow(DWORD processId, DWORD limitMs);
void BringWindowForward(HWND window);

}  // namespace lv
