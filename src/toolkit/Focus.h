#pragma once
// Keyboard focus across a window's controls. Tab and Shift+Tab move it through the
// controls that take it (WS_TABSTOP, shown, enabled, inside the window) in the order
// they were created; the focused control draws a focus ring.
#include <windows.h>

namespace lv::toolkit {

// For a message loop, before dispatching: true when the message was a focus move.
bool HandleFocusKey(const MSG& msg);

// The ring the focused control draws just inside rect (device pixels).
void DrawFocusRing(HDC dc, const RECT& rect, float radius, UINT dpi);

namespace detail {
// Creation order of a toolkit control, for the Tab order.
void StampCreationOrder(HWND window);
void ClearCreationOrder(HWND window);
}

}  // namespace lv::toolkit
