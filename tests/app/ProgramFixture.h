#pragma once
// Runs copies of Lumivane.exe from a temp run directory and finds their panel.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace lvtest {

// The visible top-level window captioned "Lumivane" of a process, or null.
HWND PanelWindowOf(DWORD processId);

class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();  // ends every copy it started

    Process& Start();
    // Starts a copy and waits until its panel window exists.
    HWND StartAndWaitForPanel(Process** started = nullptr, DWORD timeoutMs = 30000);
    const RunDirectoryFixture& runDirectory() const { return runDirectory_; }

private:
    RunDirectoryFixture runDirectory_;
    std::vector<std::unique_ptr<Process>> processes_;
};

}  // namespace lvtest
