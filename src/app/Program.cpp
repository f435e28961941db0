#include "app/Application.h"
#include "app/MainWindow.h"
#include "base/GdiPlus.h"
#include "toolkit/Focus.h"
#include "web/BrowserObjects.h"

// Apart from Application.cpp, so that what links the application objects alone does not
// pull in the whole panel.
namespace lv {
namespace {

void RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (toolkit::HandleFocusKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int RunProgram() {
    CreateApplicationObjects();
    InitBrowserRuntime();
    StartGdiPlus();
    MainWindow mainWindow;
    mainWindow.Create();
    RunMessageLoop();
    EndProgram(0);
}

}  // namespace lv
