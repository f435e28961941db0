#pragma once
// Drives a running Lumivane the way a user does: real mouse clicks and keys (SendInput)
// at its named controls, reading back what the controls tell other programs (captions,
// ticked states, list selections and marks) and the screen.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DesktopShellFixture.h"
#include "ProgramFixture.h"

namespace lvtest {

class PanelDriver {
public:
    PanelDriver(HWND panel, DWORD processId) : panel_(panel), process_(processId) {}

    HWND panel() const { return panel_; }
    DWORD processId() const { return process_; }
    HWND Control(const std::string& name) const;
    // The host window of the program ("Lumivane.HostWindow"), wherever it sits.
    HWND Host() const;
    HWND VideoSurface() const;
    // True once the browser engine has put its window on the surface "外形框1".
    bool BrowserReported() const;

    void Click(const std::string& name) const;
    void ClickItem(const std::string& list, int item, bool right = false) const;
    void DoubleClickItem(const std::string& list, int item) const;
    // Presses a key with the focus where the panel has it.
    void Key(WORD virtualKey) const;

    std::string Caption(const std::string& name) const;
    // The text in an edit box control.
    std::string EditContent(const std::string& name) const;
    bool Ticked(const std::string& name) const;
    int SliderPosition() const;
    int ItemCount(const std::string& list) const;
    int Selection(const std::string& list) const;  // 1-based, 0 for none
    // Items of the video list that show the tick.
    std::vector<int> MarkedItems() const;
    int Width() const;
    // A control's top-left inside the panel's client area.
    POINT PlaceInPanel(const std::string& name) const;
    // The skin colour on screen: the skin's frame along the panel's bottom edge, which
    // ColorWindow at 50, 50 leaves uncovered.
    COLORREF SkinColour() const;
    // Screen point of a list item's middle.
    POINT ItemPoint(const std::string& list, int item) const;

    // Brings the panel to the front and waits until it takes input.
    void Focus() const;
    // Waits until the program has handled the input sent so far.
    void Idle() const;

private:
    HWND panel_;
    DWORD process_;
};

// The wallpaper as the screen shows it, away from the panel.
COLORREF WallpaperPixel();
// A few pixels' sum over a screen area: changes while a video plays.
unsigned long long AreaChecksum(int x, int y, int width, int height);

// The Startup folder's link of the start-with-Windows entry.
std::string AutorunLink();

// Settings.ini of a run directory, key by key (GBK key names).
std::string SavedSetting(const RunDirectoryFixture& run, const char* key);

// The rotation minute of the test build, in ms.
constexpr DWORD kQuickMinuteMs = 1500;

// Clips made by make-panel-clips.sh into build/panel-clips.
std::string PanelClip(const std::string& name);

}  // namespace lvtest

namespace lvtest {

// A run directory with the program, the desktop stand-in around it and a driver for its
// panel once start-up is over.
class RunningPanel {
public:
    // withBrowser: the browser engine's DLLs are staged too. quickMinute: the test build
    // of the program whose rotation minute lasts 1.5 s runs instead.
    explicit RunningPanel(bool withBrowser = false, bool quickMinute = false);
    ~RunningPanel();

    const RunDirectoryFixture& run() const { return program_.runDirectory(); }
    std::string Dongtai() const { return run() / "dongtai"; }
    std::string Weidong() const { return run() / "weidong"; }
    void AddClip(const std::string& clip, const std::string& asName = "") const;
    void AddWebWallpaper(const std::string& folder, const std::string& html) const;
    void WriteSettings(const std::vector<std::pair<const char*, std::string>>& keys) const;

    // Starts the program and waits until its panel is up and opaque; false if it is not.
    bool Start(DWORD timeoutMs = 60000);
    // Closes the program the way the user does and waits for its end.
    bool Close();
    // Waits for the program to end by itself; true when it did.
    bool WaitForEnd(DWORD timeoutMs);
    PanelDriver& panel() { return *driver_; }
    DWORD processId() const { return copy_ ? copy_->id : 0; }
    // The stand-in the program started on.
    DesktopShell& shell() { return shell_; }

private:
    DesktopShell shell_{"classic"};
    ProgramFixture program_;
    Process* copy_ = nullptr;
    std::unique_ptr<PanelDriver> driver_;
};

// Ticks shown in the open skin menu, by item (the menu of the process, three items).
std::vector<int> TickedMenuItems(DWORD processId);
// True once the open skin menu shows ticks on just these items.
bool MenuShowsTicks(DWORD processId, const std::vector<int>& items);
HWND OpenMenuOf(DWORD processId);
// The item texts of the process's open popup menu, one a line ("" when none is open).
std::string OpenMenuTexts(DWORD processId);
// Clicks item n of the process's open popup menu.
void ClickMenuItem(DWORD processId, int item);

// Opens the skin menu with the panel's second title button and waits until it shows.
void OpenSkinMenu(const PanelDriver& panel);
// Opens the skin menu, reads its ticks (true once just these) and closes it again.
bool SkinMenuShows(const PanelDriver& panel, const std::vector<int>& ticks);
// True if the skin colour changes between two looks (the gradient runs).
bool SkinMoves(const PanelDriver& panel);

}  // namespace lvtest
