#include "HostUnderTest.h"

#include "TestSupport.h"

namespace lvtest {

HostUnderTest::HostUnderTest(const lv::HostWindowEngineSteps& steps) {
    owner_ = CreateWindowExA(0, "STATIC", "Lumivane test panel", WS_POPUP, 60, 60, 200, 100, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    lv::SetHostWindowEngineSteps(steps);
    lv::LoadHostWindow(owner_);
}

HostUnderTest::~HostUnderTest() {
    if (HWND host = lv::HostWindowHandle()) DestroyWindow(host);
    DestroyWindow(owner_);
    lv::SetHostWindowEngineSteps({});
    PumpMessages(50);
}

namespace {
BOOL CALLBACK AppendVisible(HWND window, LPARAM p) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> VisibleTopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(AppendVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void SettleShell(HWND progman) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(progman, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &ignored);
    PumpMessages(300);
}

}  // namespace lvtest
