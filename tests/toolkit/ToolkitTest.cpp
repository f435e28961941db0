/*
 * Puts up the window that holds the controls under test and turns the tests' calls into injected
 * mouse and keyboard input. The exported input helpers send through SendInput and then pump
 * messages, directly or through Settle, since the test's own thread has to dispatch what its
 * windows receive. Mouse helpers first place the cursor and then send bare button flags, so a
 * button event lands wherever the cursor stands.
 */
#include "ToolkitTest.h"

#include "base/GdiPlus.h"

namespace lvtest {
namespace {
// dx and dy stay 0, so the event happens at the cursor's present place; callers set that
// beforehand.
void SendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}
}  // namespace

TestWindow::TestWindow(int x, int y, int width, int height) {
    lv::StartGdiPlus();
    lv::RegisterWindowClassOnce("Lumivane.ToolkitTestWindow", StaticProcedure, CS_DBLCLKS,
                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // `this` travels as the create parameter and the returned handle is not stored here: hwnd_ has
    // to be set while the window is being created, before ShowWindow uses it.
    CreateWindowExA(0, "Lumivane.ToolkitTestWindow", "toolkit test", WS_POPUP | WS_CLIPCHILDREN, x, y, width,
                    height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    UpdateWindow(hwnd_);
    PumpMessages(50);
}

TestWindow::~TestWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    PumpMessages();
}

LRESULT TestWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultProcedure(message, wParam, lParam);
}

POINT TestWindow::ScreenOf(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

void MoveMouseTo(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    SendMouse(MOUSEEVENTF_MOVE);  // a zero move, so the window under the cursor hears of it
    PumpMessages(20);
}

void Press(POINT screen) {
    MoveMouseTo(screen);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    PumpMessages(20);
}

void Release(POINT screen, bool right) {
    // No messages are pumped between the jump and the button going up, unlike in Press.
    SetCursorPos(screen.x, screen.y);
    SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    PumpMessages(20);
}

void Click(POINT screen, bool right) {
    MoveMouseTo(screen);
    SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    Settle();
}

void DoubleClick(POINT screen) {
    MoveMouseTo(screen);
    // Both clicks are sent without pumping between them, which keeps them within the system's
    // double-click time.
    for (int i = 0; i < 2; ++i) {
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
    }
    Settle();
}

void PressKey(WORD virtualKey) {
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof inputs[0]);
    Settle(80);
}

void TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT inputs[2]{};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        // One key pair for each UTF-16 unit, with wVk left 0 as KEYEVENTF_UNICODE demands.
        inputs[0].ki.wScan = inputs[1].ki.wScan = c;
        inputs[0].ki.dwFlags = KEYEVENTF_UNICODE;
        inputs[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof inputs[0]);
    }
    Settle(120);
}

void Settle(DWORD ms) { PumpMessages(ms); }

std::string TestImagePath(const std::string& name) {
    return BuildDirectory() + "\\tests\\toolkit-data\\" + name;
}

std::string TestImage(const std::string& name) { return ReadFileBytes(TestImagePath(name)); }

}  // namespace lvtest
