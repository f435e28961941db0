#pragma once
// The panel's notification-area icon. Mouse messages on it reach the owner window as
// kCallbackMessage and are turned into the panel's action codes by ActionCode. The
// icon is added again after the shell comes back ("TaskbarCreated").
#include <windows.h>

#include "base/Handles.h"

namespace lv {

class TrayIcon {
public:
    static constexpr UINT kCallbackMessage = WM_APP + 0x31;
    static constexpr const char* kTip = "Lumivane";
    // Action codes: left button released, left double-click, right button released.
    enum Action { kNoAction = 0, kLeftClick = 1, kDoubleClick = 2, kRightClick = 3 };

    TrayIcon() = default;
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The program's 32-bit icon from the resource iconId of this module, at the size the
    // shell shows notification icons at.
    bool Add(HWND owner, int iconId);
    void Remove();
    // After a shell restart: the new shell knows no icons.
    bool AddAgain();
    bool added() const { return added_; }

    // The action code of a kCallbackMessage's lParam (the mouse message).
    static Action ActionCode(LPARAM mouseMessage);
    // The message the shell broadcasts when it has (re)started.
    static UINT TaskbarCreatedMessage();

private:
    bool Notify(DWORD what, bool logFailure = true);

    HWND owner_ = nullptr;
    UniqueIcon icon_;
    bool added_ = false;
};

// Tells a single left click from the first half of a double-click: a click counts once
// the double-click time has passed without a second one. Both halves of a double-click
// then do nothing, as a double-click should.
class TrayClickFilter {
public:
    static constexpr UINT_PTR kTimerId = 0x5E12;
    // Feeds an action code; returns the code to act on now (kNoAction while waiting).
    TrayIcon::Action Feed(HWND owner, TrayIcon::Action action);
    // The owner's WM_TIMER for kTimerId: the waiting click, if it still counts.
    TrayIcon::Action OnTimer(HWND owner);

private:
    bool waiting_ = false;
    bool swallowNextRelease_ = false;
};

}  // namespace lv
