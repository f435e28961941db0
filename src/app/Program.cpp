#include "app/Application.h"
#include "app/MainWindow.h"
#include "base/GdiPlus.h"
#include "toolkit/Focus.h"
#include "web/BrowserObjects.h"

// Apart from Application.cpp, so that what links the program's objects alone does not
// pull in the whole panel.
namespace lv {
namespace {

int RunMessageLoop() {
    MSG msg;
    BOOL got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        if (toolkit::HandleFocusKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (got < 0) LV_LOG_LAST_ERROR("GetMessage");
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

int RunPanel() {
    Application app;
    InitBrowserRuntime();
    StartGdiPlus();
    MainWindow mainWindow(app);
    // No window: a copy already runs (and was brought forward), or the log says why.
    if (!mainWindow.Create()) return 0;
    return RunMessageLoop();
}

}  // namespace

int RunProgram() {
    const int exitCode = RunPanel();
    // The browser runtime's and the engines' threads end with the process.
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace lv
