#pragma once
// Tells when nobody can see the wallpaper, so that it can stand aside and cost nothing:
// a window of another program covers the primary screen, battery saver is on, the
// session is locked or the display is off.
#include <windows.h>

#include <functional>
#include <unordered_map>
#include <vector>

#include "base/Handles.h"
#include "base/Window.h"
#include "desktop/Monitors.h"

namespace lv {

// Why the wallpaper stands aside; any one is enough.
enum StandAsideReason : unsigned {
    kCoveredByWindow = 1,
    kBatterySaver = 2,
    kSessionLocked = 4,
    kDisplayOff = 8,
};

// True when a window with this rectangle leaves no desktop visible on a monitor with
// this work area: full-screen, or maximised over the work area.
bool RectHidesDesktop(const RECT& window, const RECT& workArea);
// Finds the monitors whose desktop a visible top-level window of another program hides.
// Under Wine every question about another program's window is a round trip to the
// wineserver, and the watch asks twice a second: what never changes for a window (whose
// it is, its class) is remembered, and only a window as large as a work area is asked
// whether it shows.
class CoverSurvey {
public:
    // The monitors (bit n - 1 for monitor n, in EnumerateMonitors order) covered now.
    unsigned CoveredMonitors();
    // The monitors and their work areas are read again at the next check.
    void ForgetMonitors() { monitors_.clear(); }

private:
    bool MayHideDesktop(HWND window);

    std::vector<MonitorPlace> monitors_;
    // By window: another program's window that is not one of the shell's desktop windows.
    std::unordered_map<HWND, bool> mayHide_;
};

class CoverWatch : public WindowBase<CoverWatch> {
public:
    static constexpr const char* kClassName = "Lumivane.CoverWatch";
    using ChangeHandler = std::function<void(bool standAside)>;

    CoverWatch() = default;
    ~CoverWatch() { Stop(); }
    CoverWatch(const CoverWatch&) = delete;
    CoverWatch& operator=(const CoverWatch&) = delete;

    // Starts watching on this thread, which must pump messages; onChange runs there
    // whenever StandsAside() changes. One watch per process.
    bool Start(ChangeHandler onChange);
    void Stop();

    bool StandsAside() const { return reasons_ != 0; }
    // The monitors monitor 1's wallpaper shows on (bit n - 1 for monitor n; monitor 1
    // alone unless told): a window covers it only when it covers all of them.
    void SetWatchedMonitors(unsigned mask);
    // Runs whenever the set of covered monitors changes.
    std::function<void(unsigned coveredMask)> onMonitorsCovered;
    unsigned reasons() const { return reasons_; }
    // Window changes are noticed through event hooks; where those do not fire (Wine),
    // by a check every 500 ms.
    bool hooksFire() const { return hooksFire_; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                    DWORD thread, DWORD time);
    void OnWindowEvent(DWORD event, HWND window);
    void OnTimer(UINT_PTR timer);
    void OnPowerSettingChange(const POWERBROADCAST_SETTING& setting);
    void OnSessionChange(WPARAM change);
    void InstallHooks();
    void ProbeHooks();
    void CheckCover();
    void SetReason(StandAsideReason reason, bool present);

    ChangeHandler onChange_;
    unsigned reasons_ = 0;
    unsigned covered_ = 0;
    unsigned watched_ = 1;
    CoverSurvey survey_;
    bool hooksFire_ = false;
    UniqueWinEventHook hooks_[4];
    UniquePowerNotification savingNotification_;
    UniquePowerNotification displayNotification_;
    UniqueSessionNotification sessionNotification_;
};

}  // namespace lv
