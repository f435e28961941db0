#pragma once
// The skin of a top-level window: a child that covers the whole client area and draws
// the title band (with the window's title and its title-bar buttons) and the body. The
// window's other controls are created inside it (parent = hwnd()). The look takes one
// ARGB colour, held in two colour settings: the first paints the title band, the second
// the frame and the tint of the body. Opacity applies to the whole window. While the
// frame is hidden or minimised a colour change paints nothing; it shows when the frame does.
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/Control.h"

namespace lv::toolkit {

class SkinWindow : public Control<SkinWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.SkinWindow";
    static constexpr int kTitleHeight = 34;
    // Title-bar buttons from the right: close, minimise, then the skin button (number 1).
    enum TitleButton { kNoButton = 0, kSkinButton = 1, kMinimiseButton = 2, kCloseButton = 3 };

    SkinWindow() = default;
    ~SkinWindow();

    // frame: the top-level window to skin. The title is GBK.
    bool Create(HWND frame, std::string_view name, std::string_view title);

    void SetTitle(std::string_view title);
    // Sets both colour settings.
    void SetColour(Argb colour) { SetColours(colour, colour); }
    void SetColours(Argb first, Argb second);
    Argb firstColour() const { return first_; }
    Argb secondColour() const { return second_; }
    // 0 invisible to 255 opaque; the frame becomes a layered window.
    void SetOpacity(int opacity);
    int opacity() const { return opacity_; }
    void ShowSkinButton(bool show);

    // A click on title-bar button 1. Minimise and close go to the frame as its own
    // minimise (WM_SYSCOMMAND SC_MINIMIZE) and close (WM_CLOSE) events.
    std::function<void(int button)> onTitleButton;

    // Device-pixel rectangle of a title-bar button inside this control, empty if hidden.
    RECT ButtonRect(int button) const;
    HWND frame() const { return frame_; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnScaleChanged();

private:
    static LRESULT CALLBACK FrameSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);
    void FitToFrame();
    void RepaintWithControls();
    void RepaintTitleAndFrame();
    void Paint(HDC dc, const RECT& client);
    void OnPaint();
    void OnMouseDown(POINT point);
    void OnMouseUp(POINT point);
    void OnMouseMove(POINT point);
    int ButtonAt(POINT point) const;
    void PaintButton(HDC dc, int button);

    HWND frame_ = nullptr;
    std::string title_;
    Argb first_ = 0xFF000000;
    Argb second_ = 0xFF000000;
    int opacity_ = 255;
    bool skinButton_ = true;
    int hot_ = kNoButton;
    int pressed_ = kNoButton;
    bool tracking_ = false;
    bool repaintWhenShown_ = false;
};

}  // namespace lv::toolkit
