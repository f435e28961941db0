#include "desktop/CoverWatch.h"

#include <dwmapi.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/Log.h"
#include "desktop/Monitors.h"

namespace lv {
namespace {

// {E00958C0-C213-4ACE-AC77-FECCED2EEEA5}: battery saver on (1) or off (0).
constexpr GUID kPowerSavingStatus = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
// {6FE69556-704A-47A0-8F24-C28D936FDA47}: console display off (0), on (1), dimmed (2).
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOffValue = 0;

// Window events come in bursts (a drag moves a window many times a second); one check
// shortly after the last is enough.
constexpr UINT_PTR kCheckTimer = 1;
constexpr UINT kCheckDelayMs = 100;
// Where the hooks do not fire.
constexpr UINT_PTR kPollTimer = 2;
constexpr UINT kPollPeriodMs = 500;
// How long the hooks have to show that they fire.
constexpr UINT_PTR kProbeTimer = 3;
constexpr UINT kProbeWaitMs = 2000;

CoverWatch* g_watch = nullptr;

bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool IsCloaked(HWND window) {
    DWORD cloaked = 0;
    return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// The desktop itself and the shell's own desktop windows cover the screen by design.
bool IsDesktopWindow(HWND window) {
    if (window == GetDesktopWindow()) return true;
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    return lstrcmpA(className, "Progman") == 0 || lstrcmpA(className, "WorkerW") == 0;
}

// What can change while a window lives.
bool ShowsOverDesktop(HWND window) {
    if (!IsWindowVisible(window) || IsIconic(window)) return false;
    // Click-through overlays let the desktop show.
    if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) return false;
    return !IsCloaked(window);
}

BOOL CALLBACK AppendWindow(HWND window, LPARAM listPointer) {
    reinterpret_cast<std::vector<HWND>*>(listPointer)->push_back(window);
    return TRUE;
}

// Entries of windows that have gone are dropped once they outnumber the living.
constexpr size_t kSpareRemembered = 64;

}  // namespace

bool RectHidesDesktop(const RECT& window, const RECT& workArea) {
    return !IsRectEmpty(&workArea) && Contains(window, workArea);
}

bool CoverSurvey::MayHideDesktop(HWND window) {
    auto known = mayHide_.find(window);
    if (known != mayHide_.end()) return known->second;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Window handles are not reused at once (Windows and Wine both count their reuse in the
    // handle), so the answer holds for as long as the handle does.
    const bool mayHide = processId != GetCurrentProcessId() && !IsDesktopWindow(window);
    mayHide_.emplace(window, mayHide);
    return mayHide;
}

unsigned CoverSurvey::CoveredMonitors() {
    if (monitors_.empty()) monitors_ = EnumerateMonitors();
    const size_t count = std::min<size_t>(monitors_.size(), 32);
    const unsigned all = count == 32 ? ~0u : (1u << count) - 1;
    std::vector<HWND> windows;
    EnumWindows(AppendWindow, reinterpret_cast<LPARAM>(&windows));
    if (mayHide_.size() > windows.size() + kSpareRemembered) {
        std::unordered_map<HWND, bool> living;
        for (HWND window : windows)
            if (auto known = mayHide_.find(window); known != mayHide_.end()) living.insert(*known);
        mayHide_.swap(living);
    }
    // The shell names its window once it runs, maybe after the first look at it.
    const HWND shell = GetShellWindow();
    unsigned covered = 0;
    // From the top: the covering window is usually the one in use, and all are seldom needed.
    for (HWND window : windows) {
        if (window == shell || !MayHideDesktop(window)) continue;
        RECT rect{};
        if (!GetWindowRect(window, &rect)) continue;
        unsigned hides = 0;
        for (size_t i = 0; i < count; ++i)
            if (!(covered & (1u << i)) && RectHidesDesktop(rect, monitors_[i].work)) hides |= 1u << i;
        if (!hides || !ShowsOverDesktop(window)) continue;
        covered |= hides;
        if (covered == all) break;
    }
    return covered;
}

void CoverWatch::SetWatchedMonitors(unsigned mask) {
    if (mask == watched_) return;
    watched_ = mask;
    // The wallpaper was laid out afresh, maybe on other monitors.
    survey_.ForgetMonitors();
    if (hwnd_) CheckCover();
}

bool CoverWatch::Start(ChangeHandler onChange) {
    if (hwnd_ || g_watch) return false;
    onChange_ = std::move(onChange);
    RegisterWindowClassOnce(kClassName, StaticProcedure, 0);
    // A top-level window, hidden: session and power notifications need one, and the
    // hook probe shows it once.
    if (!CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, "", WS_POPUP, -32000, -32000, 1, 1,
                         nullptr, nullptr, ThisModule(), this)) {
        LV_LOG_LAST_ERROR("CreateWindowEx %s", kClassName);
        return false;
    }
    g_watch = this;
    InstallHooks();
    savingNotification_.reset(RegisterPowerSettingNotification(hwnd_, &kPowerSavingStatus, DEVICE_NOTIFY_WINDOW_HANDLE));
    displayNotification_.reset(
        RegisterPowerSettingNotification(hwnd_, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE));
    if (!savingNotification_ || !displayNotification_) LV_LOG_LAST_ERROR("RegisterPowerSettingNotification");
    if (WTSRegisterSessionNotification(hwnd_, NOTIFY_FOR_THIS_SESSION)) sessionNotification_.reset(hwnd_);
    else LV_LOG_LAST_ERROR("WTSRegisterSessionNotification");

    // The saver's notification may not come before the first change.
    SYSTEM_POWER_STATUS power{};
    // SystemStatusFlag: mingw's header still names that byte Reserved1.
    if (GetSystemPowerStatus(&power)) SetReason(kBatterySaver, (power.Reserved1 & SYSTEM_STATUS_FLAG_POWER_SAVING_ON) != 0);
    CheckCover();
    return true;
}

void CoverWatch::Stop() {
    for (auto& hook : hooks_) hook.reset();
    savingNotification_.reset();
    displayNotification_.reset();
    sessionNotification_.reset();
    if (hwnd_) DestroyWindow(hwnd_);
    if (g_watch == this) g_watch = nullptr;
    onChange_ = nullptr;
}

void CoverWatch::InstallHooks() {
    // Own windows are reported too: the probe needs its own window's events.
    const struct { DWORD first, last; } ranges[] = {
        {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
        {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
        {EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE},
        {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
    };
    for (size_t i = 0; i < std::size(ranges); ++i) {
        hooks_[i].reset(SetWinEventHook(ranges[i].first, ranges[i].last, nullptr, OnWinEvent, 0, 0,
                                        WINEVENT_OUTOFCONTEXT));
        if (!hooks_[i]) LV_LOG_LAST_ERROR("SetWinEventHook %lu", ranges[i].first);
    }
    ProbeHooks();
}

// Polls until the hooks prove that they fire: showing our own hidden window must report
// EVENT_OBJECT_SHOW. Under Wine 8 only object creation is reported.
void CoverWatch::ProbeHooks() {
    SetTimer(hwnd_, kPollTimer, kPollPeriodMs, nullptr);
    SetTimer(hwnd_, kProbeTimer, kProbeWaitMs, nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    ShowWindow(hwnd_, SW_HIDE);
}

void CALLBACK CoverWatch::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                                     DWORD) {
    if (!g_watch || !window || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    g_watch->OnWindowEvent(event, window);
}

void CoverWatch::OnWindowEvent(DWORD event, HWND window) {
    if (window == hwnd_) {
        if (event == EVENT_OBJECT_SHOW && !hooksFire_) {
            hooksFire_ = true;
            KillTimer(hwnd_, kPollTimer);
            KillTimer(hwnd_, kProbeTimer);
            LV_LOG_INFO("window events arrive: the cover watch follows them");
        }
        return;
    }
    if (GetAncestor(window, GA_ROOT) != window) return;
    SetTimer(hwnd_, kCheckTimer, kCheckDelayMs, nullptr);
}

LRESULT CoverWatch::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_POWERBROADCAST:
        if (wParam == PBT_POWERSETTINGCHANGE && lParam)
            OnPowerSettingChange(*reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
        return TRUE;
    case WM_WTSSESSION_CHANGE: OnSessionChange(wParam); return 0;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
        survey_.ForgetMonitors();
        SetTimer(hwnd_, kCheckTimer, kCheckDelayMs, nullptr);
        break;
    }
    return DefaultProcedure(message, wParam, lParam);
}

void CoverWatch::OnTimer(UINT_PTR timer) {
    switch (timer) {
    case kCheckTimer:
        KillTimer(hwnd_, kCheckTimer);
        CheckCover();
        break;
    case kPollTimer: CheckCover(); break;
    case kProbeTimer:
        KillTimer(hwnd_, kProbeTimer);
        LV_LOG_INFO("no window events arrive: the cover watch checks every %u ms", kPollPeriodMs);
        break;
    }
}

void CoverWatch::OnPowerSettingChange(const POWERBROADCAST_SETTING& setting) {
    if (setting.DataLength < sizeof(DWORD)) return;
    const DWORD value = *reinterpret_cast<const DWORD*>(setting.Data);
    if (IsEqualGUID(setting.PowerSetting, kPowerSavingStatus)) SetReason(kBatterySaver, value != 0);
    else if (IsEqualGUID(setting.PowerSetting, kConsoleDisplayState)) SetReason(kDisplayOff, value == kDisplayOffValue);
}

void CoverWatch::OnSessionChange(WPARAM change) {
    if (change == WTS_SESSION_LOCK) SetReason(kSessionLocked, true);
    else if (change == WTS_SESSION_UNLOCK) SetReason(kSessionLocked, false);
}

void CoverWatch::CheckCover() {
    const unsigned covered = survey_.CoveredMonitors();
    SetReason(kCoveredByWindow, watched_ != 0 && (covered & watched_) == watched_);
    if (covered == covered_) return;
    covered_ = covered;
    if (onMonitorsCovered) onMonitorsCovered(covered);
}

void CoverWatch::SetReason(StandAsideReason reason, bool present) {
    const bool before = StandsAside();
    reasons_ = present ? (reasons_ | reason) : (reasons_ & ~reason);
    if (StandsAside() != before && onChange_) onChange_(StandsAside());
}

}  // namespace lv
