#pragma once
#include <windows.h>

#include "base/Window.h"

namespace lv {

// The control panel. Its creation handler runs the program's start-up.
class MainWindow : public WindowBase<MainWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.MainWindow";
    static constexpr const char* kCaption = "Lumivane";

    // Creates and shows the window; the creation handler has run when this returns.
    bool Create();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnCreate();
    void OnPaint();
    void OnClose();
    LRESULT OnHitTest(LPARAM lParam);
};

}  // namespace lv
