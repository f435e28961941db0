#include "toolkit/Scale.h"

namespace lv::toolkit {
namespace {
constexpr const char* kDpiProperty = "LvDpi";

BOOL CALLBACK TellScaleChanged(HWND child, LPARAM dpi) {
    SendMessageA(child, ScaleChangedMessage(), static_cast<WPARAM>(dpi), 0);
    return TRUE;
}
}  // namespace

Scale Scale::Of(HWND window) {
    if (!window) return Scale(SystemDpi());
    HWND top = GetAncestor(window, GA_ROOT);
    if (!top) top = window;
    if (auto stored = static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropA(top, kDpiProperty)))) return Scale(stored);
    return Scale(MonitorDpiOf(top));
}

void SetWindowScale(HWND topLevel, UINT dpi) {
    if (topLevel && dpi) SetPropA(topLevel, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
}

void ApplyDpiChange(HWND topLevel, WPARAM wParam, LPARAM lParam) {
    const UINT dpi = HIWORD(wParam);
    if (!dpi) return;
    SetWindowScale(topLevel, dpi);
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
        SetWindowPos(topLevel, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EnumChildWindows(topLevel, TellScaleChanged, static_cast<LPARAM>(dpi));
    InvalidateRect(topLevel, nullptr, TRUE);
}

UINT ScaleChangedMessage() {
    static const UINT message = RegisterWindowMessageA("Lumivane.ScaleChanged");
    return message;
}

}  // namespace lv::toolkit
