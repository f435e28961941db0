#include "Window.h"

#include "Log.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace lv {

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

ATOM RegisterWindowClassOnce(const char* className, WNDPROC procedure, UINT style,
                             HBRUSH background, HICON icon) {
    HINSTANCE instance = ThisModule();
    WNDCLASSEXA existing{sizeof existing};
    if (ATOM atom = static_cast<ATOM>(GetClassInfoExA(instance, className, &existing))) return atom;
    WNDCLASSEXA wc{sizeof wc};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = className;
    ATOM atom = RegisterClassExA(&wc);
    if (!atom) LV_LOG_LAST_ERROR("RegisterClassEx %s", className);
    return atom;
}

}  // namespace lv
