#include <windows.h>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "base/GdiPlus.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "Version.h"
#include "toolkit/Focus.h"
#include "web/BrowserObjects.h"

namespace {

int RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (lv::toolkit::HandleFocusKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    LV_LOG_INFO("Lumivane %s starting in %s", LUMIVANE_VERSION_TEXT, lv::RunDirectory().c_str());
    lv::CreateApplicationObjects();
    lv::InitBrowserRuntime();
    lv::StartGdiPlus();
    lv::MainWindow mainWindow;
    mainWindow.Create();
    RunMessageLoop();
    lv::EndProgram(0);
}
