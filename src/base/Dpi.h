#pragma once
// The display's DPI as Windows reports it. The program declares itself per-monitor DPI
// aware, so Windows does not stretch its windows: every size it designs at 96 DPI
// (100 %) it scales itself, by the DPI of the monitor its window is on.
#include <windows.h>

namespace lv {

constexpr UINT kDesignDpi = 96;

// GetDpiForSystem, else the screen's LOGPIXELSY, else 96.
UINT SystemDpi();
// GetDpiForWindow (the DPI of the window's monitor), else SystemDpi.
UINT MonitorDpiOf(HWND window);
// The DPI of the monitor at a screen point (GetDpiForMonitor), else SystemDpi.
UINT MonitorDpiAt(POINT screenPoint);
// A 96-DPI length at that DPI, and back.
inline int ScaleToDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), kDesignDpi); }
inline int UnscaleFromDpi(int value, UINT dpi) { return MulDiv(value, kDesignDpi, static_cast<int>(dpi ? dpi : kDesignDpi)); }

}  // namespace lv
