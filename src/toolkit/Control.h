#pragma once
// Base of every toolkit control: a real child window that carries its control name.
// The name (GBK) is kept in the window property "LvName" for code in this process and
// as a global atom in "LvNameAtom" for other processes; controls that do not show a
// caption also use it as their window text, so other processes find them with WM_GETTEXT.
// Places and sizes passed in are 96-DPI pixels: a control keeps them and shows them at
// the scale of its window (toolkit/Scale.h), again whenever that scale changes.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/Window.h"
#include "toolkit/Scale.h"

namespace lv::toolkit {

// 32-bit colour: alpha in the top byte, then red, green, blue.
using Argb = unsigned int;

constexpr Argb MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (a & 255u) << 24 | (r & 255u) << 16 | (g & 255u) << 8 | (b & 255u);
}

namespace detail {
void AttachName(HWND window, const std::string& name);
void DetachName(HWND window);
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
        design_ = RECT{x, y, x + width, y + height};
        PlaceAtScale();
    }
    void Move(int x, int y) { SetBounds(x, y, design_.right - design_.left, design_.bottom - design_.top); }

    // The window's scale changed: the control takes its designed place at the new scale
    // and paints again. Controls that keep scaled values refresh them in their own.
    void OnScaleChanged() {
        PlaceAtScale();
        if (this->hwnd_) InvalidateRect(this->hwnd_, nullptr, FALSE);
    }
    void SetVisible(bool visible) {
        if (this->hwnd_) ShowWindow(this->hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    }
    void Destroy() {
        if (HWND window = this->hwnd_) detail::DetachName(window);
        // The derived object may already be gone: the last messages go to DefWindowProc.
        this->DestroyDetached();
    }

protected:
    // Creates the child window; `text` null means the window text is the control name.
    bool CreateControl(const char* className, HWND parent, std::string_view name, int x, int y, int width,
                       int height, DWORD style = 0, DWORD exStyle = 0, const char* text = nullptr) {
        Destroy();
        name_.assign(name);
        design_ = RECT{x, y, x + width, y + height};
        HWND window = detail::CreateControlWindow(className, WindowBase<Derived>::StaticProcedure, parent, x, y, width, height,
                                                  style, exStyle, text ? text : name_.c_str(),
                                                  static_cast<Derived*>(this));
        if (window) detail::AttachName(window, name_);
        return window != nullptr;
    }

    // Messages every control answers the same way; call at the end of HandleMessage.
    LRESULT DefaultControlProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCDESTROY) detail::DetachName(this->hwnd_);
        if (message == ScaleChangedMessage()) {
            static_cast<Derived*>(this)->OnScaleChanged();
            return 0;
        }
        return DefWindowProcA(this->hwnd_, message, wParam, lParam);
    }

    // Captioned controls show their caption as window text; without one, the name.
    void ShowCaptionAsText(const std::string& caption) {
        if (this->hwnd_) SetWindowTextA(this->hwnd_, caption.empty() ? name_.c_str() : caption.c_str());
    }

    toolkit::Scale scale() const { return toolkit::Scale::Of(this->hwnd_); }
    UINT dpi() const { return scale().dpi(); }
    int Px(int logical) const { return scale().Px(logical); }

    void PlaceAtScale() {
        if (!this->hwnd_) return;
        const toolkit::Scale s = toolkit::Scale::Of(GetParent(this->hwnd_));
        SetWindowPos(this->hwnd_, nullptr, s.Px(static_cast<int>(design_.left)), s.Px(static_cast<int>(design_.top)),
                     s.Px(static_cast<int>(design_.right - design_.left)),
                     s.Px(static_cast<int>(design_.bottom - design_.top)), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    std::string name_;
    RECT design_{};
};

}  // namespace lv::toolkit
