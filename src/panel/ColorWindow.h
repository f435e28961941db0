#pragma once
// The own-colour window: 380 x 250 at 50, 50, drawn by its own skin "窗口EX1", with the
// colour picker "选色板EX1". It exists only while the skin menu's third item waits for it.
#include <functional>

#include "base/Window.h"
#include "toolkit/ColourPicker.h"
#include "toolkit/SkinWindow.h"

namespace lv::panel {

class ColorWindow : public WindowBase<ColorWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.ColorWindow";
    static constexpr const char* kCaption = "选择颜色";
    using PickHandler = std::function<void(toolkit::Argb colour)>;

    // Shows a fresh window with no owner and returns when the user has closed it. While
    // it is open, blockedWindow takes no input; onPick hears every colour picked.
    static void ShowModal(HWND blockedWindow, toolkit::Argb showing, PickHandler onPick);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool Create(toolkit::Argb showing);
    void RunUntilClosed();

    toolkit::SkinWindow skin_;
    toolkit::ColourPicker picker_;
    PickHandler onPick_;
    // Enabled again before this window goes, so that Windows hands the activation back to
    // it rather than to whatever top-level window comes next.
    HWND reenableOnClose_ = nullptr;
};

}  // namespace lv::panel
