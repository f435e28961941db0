#pragma once
// One class per window: the static window procedure binds the C++ object at
// WM_NCCREATE (from CREATESTRUCT's lpCreateParams) and forwards every message to
// the object's HandleMessage. Exceptions never leave the procedure.
#include <windows.h>

#include <utility>

#include "base/Log.h"

namespace lv {

// The module this code is linked into: the program, or an engine DLL that links the
// base layer. Window classes and windows of a DLL must use its own instance.
HINSTANCE ThisModule();

// The size of the window's client area (0 x 0 for a window that is gone).
SIZE ClientSize(HWND window);

// Registers a window class of ThisModule() once per process; returns the class atom
// (0 on failure).
ATOM RegisterWindowClassOnce(const char* className, WNDPROC procedure, UINT style = CS_DBLCLKS,
                             HBRUSH background = nullptr, HICON icon = nullptr);

// The object owns the window it creates: a window still alive when the object goes is
// destroyed with it. A class whose handlers must see that window's WM_DESTROY destroys it
// in its own destructor, while the derived object still exists. The object is neither
// copied nor moved, as the window holds its address.
template <typename Derived>
class WindowBase {
public:
    HWND hwnd() const { return hwnd_; }

    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

protected:
    WindowBase() = default;
    ~WindowBase() { DestroyDetached(); }

    // Destroys the window without a message of its reaching this object, whose derived
    // part may be gone already. A handle that no longer names this object's window (a
    // window that went down with another process's parent unannounced, its handle perhaps
    // given to another window since) is only forgotten.
    void DestroyDetached() {
        HWND window = std::exchange(hwnd_, nullptr);
        if (!window || !IsWindow(window) || GetWindowLongPtrA(window, GWLP_USERDATA) != boundObject_) return;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        LV_LOG_IF_WIN32_FALSE(DestroyWindow(window));
    }

    // Derived implements: LRESULT HandleMessage(UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Derived* self = nullptr;
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            self = static_cast<Derived*>(create->lpCreateParams);
            if (self) {
                self->hwnd_ = window;
                self->boundObject_ = reinterpret_cast<LONG_PTR>(self);
                SetWindowLongPtrA(window, GWLP_USERDATA, self->boundObject_);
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

private:
    LONG_PTR boundObject_ = 0;  // what the window's GWLP_USERDATA holds while it reaches this object
};

}  // namespace lv
