/*
 * Finds a DPI by asking the Windows function for it, if present, and otherwise falling back:
 * window or monitor, then system, then the screen's DC, then 96. The function pointers are looked
 * up once, on first use, and an implausible answer counts as none.
 */
#include "base/Dpi.h"

#include "base/Handles.h"

namespace lv {
namespace {
// Bound by name: older Windows has none of them, and the answer is then the system's.
template <typename Function>
Function Bound(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    // The loaded module is not freed, because the callers keep the pointer in a static for the
    // life of the process.
    if (!module) module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// 50 % to 1000 % of the 96 design DPI; the 0 of a failed call falls outside too.
bool Plausible(UINT dpi) { return dpi >= 48 && dpi <= 960; }
}  // namespace

UINT SystemDpi() {
    static const auto forSystem = Bound<UINT(WINAPI*)()>("user32.dll", "GetDpiForSystem");
    if (forSystem) {
        if (UINT dpi = forSystem(); Plausible(dpi)) return dpi;
    }
    UniqueReleaseDc screen(nullptr);
    UINT dpi = screen ? static_cast<UINT>(GetDeviceCaps(screen.get(), LOGPIXELSY)) : kDesignDpi;
    return Plausible(dpi) ? dpi : kDesignDpi;
}

UINT MonitorDpiOf(HWND window) {
    static const auto forWindow = Bound<UINT(WINAPI*)(HWND)>("user32.dll", "GetDpiForWindow");
    if (window && forWindow) {
        if (UINT dpi = forWindow(window); Plausible(dpi)) return dpi;
    }
    return SystemDpi();
}

UINT MonitorDpiAt(POINT screenPoint) {
    // MDT_EFFECTIVE_DPI = 0
    static const auto forMonitor = Bound<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)>("shcore.dll", "GetDpiForMonitor");
    if (forMonitor) {
        UINT x = 0, y = 0;
        HMONITOR monitor = MonitorFromPoint(screenPoint, MONITOR_DEFAULTTOPRIMARY);
        if (monitor && SUCCEEDED(forMonitor(monitor, 0, &x, &y)) && Plausible(y)) return y;
    }
    return SystemDpi();
}

}  // namespace lv
