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
// The panel of a process whether shown or not, or null.
HWND MainWindowOf(DWORD processId);
// The panel's opacity as its layered window has it (255 when it is not layered).
int PanelOpacity(HWND panel);
// A window of a process with that class, top-level or below one, or null.
HWND WindowOfProcessWithClass(DWORD processId, const char* className);

// Wine's notification area without a desktop: a small window of its own, shown while it
// holds icons. The screen point of its first icon.
HWND WineTrayWindow();
POINT FirstTrayIconPoint();
// Real mouse input on that icon: the pointer rests on it first, as a hand's would.
enum class TrayClick { kLeft, kDouble, kRight };
void ClickFirstTrayIcon(TrayClick click);

// Starts of the program soon after the system started count as starts with Windows and
// leave only the notification icon: waits until the system has run longer than that.
void WaitUntilPastStartWithWindows();

// kQuickSplash: the program as shipped but for a splash of four frames, for the tests
// that do not look at the splash; kShipped: build/dist's program itself.
enum class ProgramBuild { kQuickSplash, kShipped };

class ProgramFixture {
public:
    explicit ProgramFixture(ProgramBuild build = ProgramBuild::kQuickSplash);
    ~ProgramFixture();  // ends every copy it started

    Process& Start();
    // Starts a copy and waits until its panel is shown and has faded in.
    HWND StartAndWaitForPanel(Process** started = nullptr, DWORD timeoutMs = 45000);
    const RunDirectoryFixture& runDirectory() const { return runDirectory_; }
    // Puts the browser engine beside the program, so start-up starts a browser.
    void StageBrowser() const;

private:
    RunDirectoryFixture runDirectory_;
    std::vector<std::unique_ptr<Process>> processes_;
};

}  // namespace lvtest
