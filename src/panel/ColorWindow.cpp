/*
 * Runs a colour picker in its own top-level window as a blocking call. ShowModal keeps the
 * ColorWindow on its stack, disables the blocked window and stays in RunUntilClosed until the
 * window is gone. Picked colours reach the caller through onPick during that time, not as a result
 * at the end.
 */
#include "panel/ColorWindow.h"

#include "base/Log.h"
#include "panel/ModalLoop.h"

namespace lv::panel {

void ColorWindow::ShowModal(HWND blockedWindow, toolkit::Argb showing, PickHandler onPick) {
    ColorWindow window;
    window.onPick_ = std::move(onPick);
    if (!window.Create(showing)) return;
    // EnableWindow returns nonzero when the window was already disabled; in that case it is not
    // enabled again at the end.
    const bool wasEnabled = blockedWindow && !EnableWindow(blockedWindow, FALSE);
    if (wasEnabled) window.reenableOnClose_ = blockedWindow;
    window.RunUntilClosed();
    if (wasEnabled) {
        EnableWindow(blockedWindow, TRUE);  // closed some other way than WM_CLOSE
        SetForegroundWindow(blockedWindow);
    }
}

bool ColorWindow::Create(toolkit::Argb showing) {
    RegisterWindowClassOnce(kClassName, StaticProcedure, CS_DBLCLKS);
    // No owner: the window stands on its own in the taskbar, as the panel does.
    const toolkit::Scale scale(MonitorDpiAt(POINT{50, 50}));
    if (!CreateWindowExA(WS_EX_APPWINDOW, kClassName, kCaption, WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN,
                         scale.Px(50), scale.Px(50), scale.Px(380), scale.Px(250), nullptr, nullptr,
                         GetModuleHandleA(nullptr), this)) {
        LV_LOG_LAST_ERROR("CreateWindowEx %s", kClassName);
        return false;
    }
    skin_.Create(hwnd_, "窗口EX1", kCaption);
    skin_.ShowSkinButton(false);
    skin_.SetOpacity(255);
    picker_.Create(skin_.hwnd(), "选色板EX1", 8, 32, 360, 208);
    picker_.SetColour(showing);
    picker_.onColourChanged = [this](toolkit::Argb colour) {
        if (onPick_) onPick_(colour);
    };
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(picker_.hwnd());
    return true;
}

void ColorWindow::RunUntilClosed() {
    RunModalLoop(hwnd_, [this](const MSG& msg) {
        if (msg.wParam != VK_ESCAPE) return false;
        // Posted, so that Escape closes by the same WM_CLOSE branch that enables the blocked
        // window before this one is destroyed.
        PostMessageA(hwnd_, WM_CLOSE, 0, 0);
        return true;
    });
}

LRESULT ColorWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Nonzero tells Windows the background is done, so it is not erased before painting.
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE:
        if (reenableOnClose_) EnableWindow(reenableOnClose_, TRUE);
        DestroyWindow(hwnd_);
        return 0;
    }
    return DefaultProcedure(message, wParam, lParam);
}

}  // namespace lv::panel
