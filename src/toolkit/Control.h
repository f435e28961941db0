#pragma once
// Base of every toolkit control: a real child window that carries its control name.
// The name (GBK) is kept in the window property "LvName" for code in this process and
// as a global atom in "LvNameAtom" for other processes; controls that do not show a
// caption also use it as their window text, so other processes find them with WM_GETTEXT. Coordinates passed in are 96-DPI pixels and are
// scaled to the DPI of the parent window.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/Window.h"

namespace lv::toolkit {

// 32-bit colour: alpha in the top byte, then red, green, blue.
using Argb = unsigned int;

constexpr Argb MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (a & 255u) << 24 | (r & 255u) << 16 | (g & 255u) << 8 | (b & 255u);
}

namespace detail {
void AttachName(HWND window, const std::string& name);
void DetachName(HWND window);
UINT DpiOf(HWND window);
int Scale(int value, UINT dpi);
int Unscale(int value, UINT dpi);
// Asks for WM_MOUSELEAVE once per hover; true when the pointer has just come in.
bool TrackMouseLeave(HWND window, bool& tracking);
HWND CreateControlWindow(const char* className, WNDPROC procedure, HWND parent, int x, int y, int width,
                         int height, DWORD style, DWORD exStyle, const char* text, void* self);
}  // namespace detail

template <typename Derived>
class Control : public WindowBase<Derived> {
public:
    Control() = default;
    ~Control() { Destroy(); }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    bool created() const { return this->hwnd_ != nullptr; }

    // Position and size inside the parent, in 96-DPI pixels.
    void SetBounds(int x, int y, int width, int height) {
        if (!this->hwnd_) return;
        UINT dpi = detail::DpiOf(GetParent(this->hwnd_));
        SetWindowPos(this->hwnd_, nullptr, detail::Scale(x, dpi), detail::Scale(y, dpi), detail::Scale(width, dpi),
                     detail::Scale(height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Move(int x, int y) {
        if (!this->hwnd_) return;
        UINT dpi = detail::DpiOf(GetParent(this->hwnd_));
        SetWindowPos(this->hwnd_, nullptr, detail::Scale(x, dpi), detail::Scale(y, dpi), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetVisible(bool visible) {
        if (this->hwnd_) ShowWindow(this->hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    }
    void Destroy() {
        if (HWND window = this->hwnd_) {
            // The derived object may already be gone: route the last messages to DefWindowProc.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            detail::DetachName(window);
            this->hwnd_ = nullptr;
            DestroyWindow(window);
        }
    }

protected:
    // Creates the child window; `text` null means the window text is the control name.
    bool CreateControl(const char* className, HWND parent, std::string_view name, int x, int y, int width,
                       int height, DWORD style = 0, DWORD exStyle = 0, const char* text = nullptr) {
        Destroy();
        name_.assign(name);
        HWND window = detail::CreateControlWindow(className, WindowBase<Derived>::StaticProcedure, parent, x, y, width, height,
                                                  style, exStyle, text ? text : name_.c_str(),
                                                  static_cast<Derived*>(this));
        if (window) detail::AttachName(window, name_);
        return window != nullptr;
    }

    // Messages every control answers the same way; call at the end of HandleMessage.
    LRESULT DefaultControlProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCDESTROY) detail::DetachName(this->hwnd_);
        return DefWindowProcA(this->hwnd_, message, wParam, lParam);
    }

    // Captioned controls show their caption as window text; without one, the name.
    void ShowCaptionAsText(const std::string& caption) {
        if (this->hwnd_) SetWindowTextA(this->hwnd_, caption.empty() ? name_.c_str() : caption.c_str());
    }

    UINT dpi() const { return detail::DpiOf(this->hwnd_); }
    int Px(int logical) const { return detail::Scale(logical, dpi()); }

    std::string name_;
};

}  // namespace lv::toolkit
