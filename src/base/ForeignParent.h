#pragma once
// Compatibility shim for Wine: a window of ours that is a child of another process's
// window (the wallpaper host inside the shell's desktop windows) has a DC with no X
// drawable under Wine, so nothing it draws shows. Before each paint or frame, point
// the DC at the X window of its top-level ancestor. On Windows this does nothing.
#include <windows.h>

namespace lv {

bool RunningUnderWine();

// Call right after BeginPaint/GetDC and before drawing, on every paint: Wine resets
// the drawable whenever it recomputes the DC. Returns true when the DC was redirected.
bool PrepareForeignParentDc(HWND window, HDC dc);

}  // namespace lv
