/*
 * Detects Wine and, for a window inside another process's window tree, redirects its DC to the X
 * window of the tree's root. Each condition that does not hold ends PrepareForeignParentDc with
 * false and leaves the DC as it was.
 */
#include "ForeignParent.h"

namespace lv {
namespace {

constexpr int kX11DrvEscape = 6789;
constexpr int kX11DrvSetDrawable = 0;
constexpr int kIncludeInferiors = 1;

struct X11DrvSetDrawable {
    int code;
    unsigned long drawable;
    int mode;
    RECT dcRect;
};

}  // namespace

bool RunningUnderWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool PrepareForeignParentDc(HWND window, HDC dc) {
    if (!RunningUnderWine() || !dc) return false;
    HWND root = GetAncestor(window, GA_ROOT);
    // A window that is its own root has no foreign parent to draw into.
    if (!root || root == window) return false;
    DWORD rootProcess = 0;
    GetWindowThreadProcessId(root, &rootProcess);
    if (rootProcess == GetCurrentProcessId()) return false;  // our own tree draws normally

    auto drawable = reinterpret_cast<ULONG_PTR>(GetPropA(root, "__wine_x11_whole_window"));
    if (!drawable) return false;

    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, root, reinterpret_cast<POINT*>(&client), 2);
    // The root's client origin may differ from its window origin.
    RECT rootWindow{};
    GetWindowRect(root, &rootWindow);
    POINT origin{0, 0};
    ClientToScreen(root, &origin);
    // From the root's client coordinates to its window coordinates: with the window's corner at
    // (100, 100) and the client origin at (108, 131), the rectangle moves by (8, 31).
    OffsetRect(&client, origin.x - rootWindow.left, origin.y - rootWindow.top);

    X11DrvSetDrawable escape{kX11DrvSetDrawable, static_cast<unsigned long>(drawable),
                             kIncludeInferiors, client};
    return ExtEscape(dc, kX11DrvEscape, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                     nullptr) > 0;
}

}  // namespace lv
