#pragma once
// Fixtures of the toolkit tests: a visible top-level window at a known place to hold
// the controls under test, real mouse and keyboard input through SendInput, and the
// pictures made by make_test_images.sh.
#include <windows.h>

#include <string>

#include "TestSupport.h"
#include "base/Window.h"

namespace lvtest {

// A plain top-level window at (x, y), client-sized, shown and in front.
class TestWindow : public lv::WindowBase<TestWindow> {
public:
    TestWindow(int x = 60, int y = 60, int width = 700, int height = 520);
    ~TestWindow();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Screen point of a client point of `window`.
    static POINT ScreenOf(HWND window, int x, int y);
};

void MoveMouseTo(POINT screen);
void Click(POINT screen, bool right = false);
void DoubleClick(POINT screen);
void Press(POINT screen);
void Release(POINT screen, bool right = false);
void PressKey(WORD virtualKey);
void TypeText(const std::wstring& text);
// Lets queued input reach its windows.
void Settle(DWORD ms = 150);

std::string TestImagePath(const std::string& name);
std::string TestImage(const std::string& name);

}  // namespace lvtest
