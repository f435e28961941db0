#pragma once
// Compatibility shims for Wine, in one place. Each does nothing on Windows (Wine is
// detected once, through ntdll's wine_get_version), so a port or a debugging session
// sees here everything the program and both engines do only because of Wine.
#include <windows.h>

#include <string>

namespace lv {

bool RunningUnderWine();

// A window of ours that is a child of another process's window (the wallpaper host
// inside the shell's desktop windows) has a DC with no X drawable under Wine, so nothing
// it draws shows. Point the DC at the X window of its top-level ancestor (x11drv's
// drawing escape) right after BeginPaint/GetDC, on every paint: Wine resets the drawable
// whenever it recomputes the DC. Returns true when the DC was redirected.
bool PrepareForeignParentDc(HWND window, HDC dc);

// A frame drawn into such a redirected DC also covers the shell's transparent icon view
// above our windows, which Wine does not clip. Asking those windows to repaint after
// each frame puts the icons back in front.
void RepaintTransparentWindowsAbove(HWND window);

// The Unix path Wine maps a Windows path to (wine_get_unix_file_name); "" on Windows
// or when Wine has none.
std::string WineUnixPath(const std::wstring& windowsPath);

}  // namespace lv
