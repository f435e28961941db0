#pragma once
// Clickable controls with a caption (shown as their window text): the push button, the
// option box (a tick box) and the mode button (one of a group in the same parent).
// Other programs read the ticked state with BM_GETCHECK.
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/Control.h"
#include "toolkit/Font.h"

namespace lv::toolkit {

// Hover, press and click handling shared by the three.
template <typename Derived>
class Pressable : public Control<Derived> {
public:
    void SetCaption(std::string_view caption);
    const std::string& caption() const { return caption_; }
    std::function<void()> onClick;

    // Paint goes to the control's OnPaint; input is handled here.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    bool CreatePressable(const char* className, HWND parent, std::string_view name, int x, int y, int width,
                         int height, std::string_view caption);
    // Handles mouse and keyboard; false for messages it leaves alone.
    bool HandleInput(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnActivated() {}
    // BM_GETCHECK's answer, so other programs can read a ticked state.
    virtual LRESULT CheckState() const { return BST_UNCHECKED; }
    std::string caption_;
    std::wstring wide_;
    bool hot_ = false;
    bool pressed_ = false;
    bool tracking_ = false;
};

// A pressable control with a ticked state.
template <typename Derived>
class Tickable : public Pressable<Derived> {
public:
    bool checked() const { return checked_; }
    // From code: raises no event.
    void SetChecked(bool checked);

protected:
    LRESULT CheckState() const override { return checked_ ? BST_CHECKED : BST_UNCHECKED; }
    bool checked_ = false;
};

class PushButton : public Pressable<PushButton> {
public:
    static constexpr const char* kClassName = "Lumivane.PushButton";
    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                std::string_view caption);
    // A filled accent button instead of the plain one.
    void SetPrimary(bool primary);
    // A colour swatch: the button's face shows the colour (opaque ARGB).
    void SetSwatch(Argb colour);
    Argb swatch() const { return swatch_; }

private:
    friend class Pressable<PushButton>;
    void OnPaint();
    bool primary_ = false;
    bool isSwatch_ = false;
    Argb swatch_ = 0;
};

class OptionBox : public Tickable<OptionBox> {
public:
    static constexpr const char* kClassName = "Lumivane.OptionBox";
    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                std::string_view caption);

private:
    friend class Pressable<OptionBox>;
    void OnActivated() override;
    void OnPaint();
};

// SetChecked from code leaves the other mode buttons as they are.
class ModeButton : public Tickable<ModeButton> {
public:
    static constexpr const char* kClassName = "Lumivane.ModeButton";
    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                std::string_view caption);

private:
    friend class Pressable<ModeButton>;
    void OnActivated() override;
    void OnPaint();
};

}  // namespace lv::toolkit
