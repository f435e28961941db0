#pragma once
// Runs the desktop-shell stand-in in a chosen layout for one test and ends it after.
#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace lvtest {

class DesktopShell {
public:
    explicit DesktopShell(const std::string& layout);
    ~DesktopShell();  // asks the shell to quit, and kills it if it does not
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    bool started() const { return progman_ != nullptr; }
    HWND progman() const { return progman_; }
    // Waits until a "Progman" of this shell other than the given one exists.
    HWND WaitForNewProgman(HWND previous, DWORD timeoutMs = 10000);
    const Process& process() const { return process_; }
    // Sets one of the shell's named events and, for the quit event, waits for the end.
    bool Quit(DWORD timeoutMs = 10000);

private:
    Process process_;
    HWND progman_ = nullptr;
};

// A top-level window of a process whose class and title are given, or null.
HWND FindWindowOfProcess(DWORD processId, const char* className, const char* title);
bool HasDescendantOfClass(HWND window, const char* className);
bool SetNamedEvent(const char* name);

}  // namespace lvtest
