#pragma once
// What the desktop-shell stand-in and the programs that drive it agree on: its
// command-line layouts, how to restart or end it, and where its icons are.
#include <windows.h>

namespace desktopshell {

// First command-line word. Without one the shell starts in the classic layout.
inline constexpr const char* kLayoutNames[] = {
    "classic",              // first 0x052C: icon worker + empty worker behind it
    "24h2",                 // icon view stays under Progman; a child worker below it
    "two-workers",          // two icon workers, each followed by an empty worker
    "worker-then-progman",  // the icon worker is followed directly by Progman
    "worker-last",          // the icon worker is the last top-level window
    "lowercase-class",      // the icon worker's class is "workerw"
    "suffixed-class",       // the icon worker's class is "WorkerWx"
    "grandchild",           // the icon view sits one level deeper in the icon worker
    "late-cover",           // classic, and the empty worker shows again 600 ms after the split
    "silent",               // 0x052C is never answered
};

// Second command-line word: the start is not announced, as by a shell that never
// broadcasts "TaskbarCreated".
inline constexpr const char* kQuietStartWord = "quiet";

// Auto-reset events; setting one restarts or ends every running stand-in.
inline constexpr const char* kRestartEventName = "LumivaneDesktopShell.Restart";
inline constexpr const char* kQuitEventName = "LumivaneDesktopShell.Quit";
// Registered messages with the same names, posted to "Progman", do the same.
inline constexpr const char* kRestartMessageName = "LumivaneDesktopShell.Restart";
inline constexpr const char* kQuitMessageName = "LumivaneDesktopShell.Quit";

inline constexpr COLORREF kDesktopColour = RGB(0, 96, 112);   // Progman's own ground
inline constexpr COLORREF kCoverColour = RGB(40, 48, 120);    // the empty worker behind the icons
inline constexpr COLORREF kPictureColour = RGB(250, 200, 40); // the middle of every icon picture
inline constexpr COLORREF kSelectionColour = RGB(120, 200, 255); // the frame of the selected icon

// A column of icons from the top-left corner: a square picture with a caption below it.
inline constexpr int kIconCount = 4;
inline constexpr int kPictureSize = 48;
inline constexpr int kCellWidth = 88;
inline constexpr int kCellHeight = 80;
inline constexpr int kIconLeft = 16;
inline constexpr int kIconTop = 16;
inline constexpr int kIconSpacing = 96;

// What the icon view does with the mouse, published as window properties of the icon
// view ("SHELLDLL_DefView" with the icons): the icon a click selected (its index + 1, 0
// for none) and how many times an icon was opened by a double-click.
inline constexpr const char* kSelectedIconProperty = "LumivaneDesktopShell.SelectedIcon";
inline constexpr const char* kOpenedIconsProperty = "LumivaneDesktopShell.OpenedIcons";

inline RECT IconCell(int index) {
    int top = kIconTop + index * kIconSpacing;
    return RECT{kIconLeft, top, kIconLeft + kCellWidth, top + kCellHeight};
}

inline RECT IconPicture(int index) {
    RECT cell = IconCell(index);
    int left = cell.left + (kCellWidth - kPictureSize) / 2;
    return RECT{left, cell.top + 4, left + kPictureSize, cell.top + 4 + kPictureSize};
}

inline POINT IconPictureMiddle(int index) {
    RECT r = IconPicture(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2 + 4};
}

}  // namespace desktopshell
