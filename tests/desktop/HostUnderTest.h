#pragma once
// The real HostWindow loaded in the test process, owned by a hidden stand-in for the
// panel; destroyed again at the end so the next case can load a fresh one.
#include <windows.h>

#include <memory>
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
    // A host of its own, with the stand-in's engine steps.
    explicit HostUnderTest(const StandInSteps& steps = {});
    // The given host (the program's, with its engines), loaded here.
    explicit HostUnderTest(lv::WallpaperHost& host);
    ~HostUnderTest();
    HostUnderTest(const HostUnderTest&) = delete;
    HostUnderTest& operator=(const HostUnderTest&) = delete;
    HWND host() const { return wallpaperHost_->window(); }
    HWND owner() const { return owner_; }
    lv::WallpaperHost& wallpaperHost() { return *wallpaperHost_; }

private:
    void Load();

    // Before the host is loaded and after it is destroyed: the host calls it until then.
    StandInEngines engines_;
    std::unique_ptr<lv::WallpaperHost> ownHost_;
    lv::WallpaperHost* wallpaperHost_ = nullptr;
    HWND owner_ = nullptr;
};

// The host of the HostUnderTest that exists now; the engine steps of a test read its
// surfaces while it is being loaded.
lv::WallpaperHost& CurrentHost();

// Stands in for an engine's display window on a surface: one colour, drawn the way the
// engines draw inside the shell's window.
HWND CreateColourDisplay(HWND surface, int x, int y, int width, int height, COLORREF colour);

// Visible top-level windows right now.
std::vector<HWND> VisibleTopLevelWindows();
// Lets the shell's thread work off what it was sent (ShowWindowAsync does not wait).
void SettleShell(HWND progman);

}  // namespace lvtest
