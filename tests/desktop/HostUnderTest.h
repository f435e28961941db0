#pragma once
// The real HostWindow loaded in the test process, owned by a hidden stand-in for the
// panel; destroyed again at the end so the next case can load a fresh one.
#include <windows.h>

#include <vector>

#include "desktop/HostWindow.h"

namespace lvtest {

class HostUnderTest {
public:
    explicit HostUnderTest(const lv::HostWindowEngineSteps& steps = {});
    ~HostUnderTest();
    HostUnderTest(const HostUnderTest&) = delete;
    HostUnderTest& operator=(const HostUnderTest&) = delete;
    HWND host() const { return lv::HostWindowHandle(); }
    HWND owner() const { return owner_; }

private:
    HWND owner_ = nullptr;
};

// Stands in for an engine's display window on a surface: one colour, drawn the way the
// engines draw inside the shell's window.
HWND CreateColourDisplay(HWND surface, int x, int y, int width, int height, COLORREF colour);

// Visible top-level windows right now.
std::vector<HWND> VisibleTopLevelWindows();
// Lets the shell's thread work off what it was sent (ShowWindowAsync does not wait).
void SettleShell(HWND progman);

}  // namespace lvtest
