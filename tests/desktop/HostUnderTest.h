#pragma once
// The real HostWindow loaded in the test process, owned by a hidden stand-in for the
// panel; destroyed again at the end so the next case can load a fresh one.
#include <windows.h>

#include <vector>

#include "desktop/HostWindow.h"

namespace lvtest {

// The stand-in for the program's engines: each step a plain function, or nothing.
struct StandInSteps {
    void (*createBrowser)(HWND surface, int width, int height) = nullptr;
    void (*createVideoEngine)(HWND surface, int x, int y, int width, int height) = nullptr;
    void (*hostLost)() = nullptr;
    void (*hostRebuilt)() = nullptr;
    void (*arrangeOtherMonitors)() = nullptr;
};

class StandInEngines final : public lv::HostWindowEngines {
public:
    explicit StandInEngines(const StandInSteps& steps) : steps_(steps) {}
    void CreateBrowser(HWND surface, int width, int height) override;
    void CreateVideoEngine(HWND surface, int x, int y, int width, int height) override;
    void HostLost() override;
    void HostRebuilt() override;
    void ArrangeOtherMonitors() override;

private:
    StandInSteps steps_;
};

class HostUnderTest {
public:
    explicit HostUnderTest(const StandInSteps& steps = {});
    ~HostUnderTest();
    HostUnderTest(const HostUnderTest&) = delete;
    HostUnderTest& operator=(const HostUnderTest&) = delete;
    HWND host() const { return lv::HostWindowHandle(); }
    HWND owner() const { return owner_; }

private:
    // Before the host is loaded and after it is destroyed: the host calls it until then.
    StandInEngines engines_;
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
