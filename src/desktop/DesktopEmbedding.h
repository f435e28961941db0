#pragma once
// Places the wallpaper host behind the desktop icons: the shell's "Progman" window is
// asked (0x052C) to split the desktop into the icon layer and a worker window behind
// it, the host becomes a child of "Progman", and the worker that would cover it is hidden.
#include <windows.h>

#include <string>
#include <vector>

namespace lv {

struct TopLevelWindowRecord {
    HWND handle = nullptr;
    DWORD processId = 0;
    DWORD threadId = 0;
    std::string title;
    std::string className;  // at most 49 characters
};

// Every top-level window, in Z order, topmost first.
using TopLevelWindowList = std::vector<TopLevelWindowRecord>;

// Runs the whole embedding for host; returns "Progman" (null when there is none).
HWND EmbedBehindDesktopIcons(HWND host);

// The repeatable part: makes host a child of progman. Where the icon view is itself a
// child of progman, the host goes directly below it so the icons stay in front.
void ReparentBehindDesktopIcons(HWND host, HWND progman);

// Hides the worker window directly behind the one that holds the icon view, which would
// cover a host inside progman; true when one that showed was hidden.
bool HideWorkerBehindIcons(HWND progman);

// The icon view when it is a sibling of window under "Progman" (the newer shell's
// layout), else null. The host keeps directly below it.
HWND IconViewBeside(HWND window);

HWND FindTopLevelWindow(const char* className, const char* title);
// Appends one record per top-level window to list (passed in empty); returns the count.
int CollectTopLevelWindows(TopLevelWindowList& list);
// Replaces children by the direct children of parent with that class; returns the count.
int FindChildWindows(HWND parent, const char* className, std::vector<HWND>& children);

}  // namespace lv
