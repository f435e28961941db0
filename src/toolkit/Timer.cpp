#include "toolkit/Timer.h"

#include <algorithm>

namespace lv::toolkit {
namespace {
constexpr UINT_PTR kTimerId = 1;
}

bool Timer::Create(HWND parent, std::string_view name, int periodMs) {
    if (!CreateControl(kClassName, parent, name, 0, 0, 0, 0)) return false;
    ShowWindow(hwnd_, SW_HIDE);
    SetPeriod(periodMs);
    return true;
}

void Timer::SetPeriod(int periodMs) {
    period_ = std::max(0, periodMs);
    if (!hwnd_) return;
    if (period_ > 0) SetTimer(hwnd_, kTimerId, static_cast<UINT>(period_), nullptr);
    else KillTimer(hwnd_, kTimerId);
}

LRESULT Timer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        if (period_ > 0 && onTick) onTick();
        return 0;
    }
    if (message == WM_DESTROY) KillTimer(hwnd_, kTimerId);
    return DefaultControlProcedure(message, wParam, lParam);
}

}  // namespace lv::toolkit
