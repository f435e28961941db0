// A window of another program for the cover tests: "full" covers the whole screen,
// "maximised" is a maximised window, "strip" leaves 40 pixels of desktop on the right,
// "second" covers the first monitor that is not the primary one.
// It lives until it is closed.
#include <windows.h>

#include <cstring>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CALLBACK FindSecondMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY)) return TRUE;
    *reinterpret_cast<RECT*>(found) = info.rcMonitor;
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hbrBackground = CreateSolidBrush(RGB(200, 60, 160));
    wc.lpszClassName = "LvCoverWindow";
    RegisterClassA(&wc);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = nullptr;
    if (std::strstr(commandLine, "maximised")) {
        window = CreateWindowExA(0, wc.lpszClassName, "cover", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                                 nullptr, instance, nullptr);
        ShowWindow(window, SW_SHOWMAXIMIZED);
    } else if (std::strstr(commandLine, "second")) {
        RECT monitor{0, 0, width, height};
        EnumDisplayMonitors(nullptr, nullptr, FindSecondMonitor, reinterpret_cast<LPARAM>(&monitor));
        window = CreateWindowExA(0, wc.lpszClassName, "cover", WS_POPUP, monitor.left, monitor.top,
                                 monitor.right - monitor.left, monitor.bottom - monitor.top, nullptr, nullptr, instance,
                                 nullptr);
        ShowWindow(window, SW_SHOW);
    } else {
        const int cut = std::strstr(commandLine, "strip") ? 40 : 0;
        window = CreateWindowExA(0, wc.lpszClassName, "cover", WS_POPUP, 0, 0, width - cut, height, nullptr, nullptr,
                                 instance, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    SetForegroundWindow(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
