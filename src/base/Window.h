#pragma once
// One class per window: the static window procedure binds the C++ object at
// WM_NCCREATE (from CREATESTRUCT's lpCreateParams) and forwards every message to
// the object's HandleMessage. Exceptions never leave the procedure.
#include <windows.h>

#include "base/Log.h"

namespace lv {

// The module this code is linked into: the program, or an engine DLL that links the
// base layer. Window classes and windows of a DLL must use its own instance.
HINSTANCE ThisModule();

// Registers a window class of ThisModule() once per process; returns the class atom
// (0 on failure).
ATOM RegisterWindowClassOnce(const char* className, WNDPROC procedure, UINT style = CS_DBLCLKS,
                             HBRUSH background = nullptr, HICON icon = nullptr);

template <typename Derived>
class WindowBase {
public:
    HWND hwnd() const { return hwnd_; }

protected:
    // Derived implements: LRESULT HandleMessage(UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Derived* self = nullptr;
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            self = static_cast<Derived*>(create->lpCreateParams);
            if (self) {
                self->hwnd_ = window;
                SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            }
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        }
        if (!self) return DefWindowProcA(window, message, wParam, lParam);
        LRESULT result = 0;
        try {
            result = self->HandleMessage(message, wParam, lParam);
        } catch (...) {
            LV_LOG_CAUGHT();
            result = DefWindowProcA(window, message, wParam, lParam);
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
        }
        return result;
    }

    LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcA(hwnd_, message, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
};

}  // namespace lv
