#include "panel/TrayIcon.h"

#include <algorithm>

#include <shellapi.h>

#include <cstring>

#include "base/Log.h"

namespace lv {

TrayIcon::~TrayIcon() { Remove(); }

bool TrayIcon::Add(HWND owner, int iconId) {
    owner_ = owner;
    // The shell shows notification icons at its small icon size, which grows with the
    // display scale: the icon file holds a picture drawn at each of those sizes.
    const int side = std::max(16, GetSystemMetrics(SM_CXSMICON));
    icon_.reset(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconId), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
    if (!icon_) LV_LOG_LAST_ERROR("LoadImage program icon %d", iconId);
    added_ = Notify(NIM_ADD);
    return added_;
}

bool TrayIcon::AddAgain() {
    if (!owner_) return false;
    // A shell that kept its icons through the restart already has this one.
    added_ = Notify(NIM_ADD, false) || Notify(NIM_MODIFY);
    return added_;
}

void TrayIcon::Remove() {
    if (!added_) return;
    Notify(NIM_DELETE);
    added_ = false;
}

bool TrayIcon::Notify(DWORD what, bool logFailure) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon_.get();
    std::strncpy(data.szTip, kTip, sizeof data.szTip - 1);
    if (Shell_NotifyIconA(what, &data)) return true;
    if (logFailure) LV_LOG_LAST_ERROR("Shell_NotifyIcon %lu", static_cast<unsigned long>(what));
    return false;
}

TrayIcon::Action TrayIcon::ActionCode(LPARAM mouseMessage) {
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONUP: return kLeftClick;
    case WM_LBUTTONDBLCLK: return kDoubleClick;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: return kRightClick;
    }
    return kNoAction;
}

UINT TrayIcon::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

TrayIcon::Action TrayClickFilter::Feed(HWND owner, TrayIcon::Action action) {
    switch (action) {
    case TrayIcon::kLeftClick:
        if (swallowNextRelease_) {
            swallowNextRelease_ = false;
            return TrayIcon::kNoAction;
        }
        waiting_ = true;
        SetTimer(owner, kTimerId, GetDoubleClickTime(), nullptr);
        return TrayIcon::kNoAction;
    case TrayIcon::kDoubleClick:
        KillTimer(owner, kTimerId);
        waiting_ = false;
        swallowNextRelease_ = true;
        return TrayIcon::kDoubleClick;
    default: return action;
    }
}

TrayIcon::Action TrayClickFilter::OnTimer(HWND owner) {
    KillTimer(owner, kTimerId);
    swallowNextRelease_ = false;
    if (!waiting_) return TrayIcon::kNoAction;
    waiting_ = false;
    return TrayIcon::kLeftClick;
}

}  // namespace lv
