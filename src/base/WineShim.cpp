/*
 * Finds out whether the process runs under Wine by looking up exports in the system DLLs, and does
 * the Wine-only work when they are there. Both window functions go through ForeignRoot first, so a
 * window whose top-level ancestor belongs to this process is left alone. One then sends the DC a
 * driver escape naming the root's X window and a rectangle within it; the other invalidates
 * transparent windows stacked above ours. The lookups are kept in function statics, so each runs
 * once.
 */
#include "WineShim.h"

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

using UnixFileNameFunction = char*(__cdecl*)(const wchar_t*);

UnixFileNameFunction UnixFileName() {
    static const auto function = reinterpret_cast<UnixFileNameFunction>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    return function;
}

// The root of window's tree when it belongs to another process, else null.
HWND ForeignRoot(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    // GA_ROOT gives a top-level window back as its own root, so that case has no foreign ancestor.
    if (!root || root == window) return nullptr;
    DWORD rootProcess = 0;
    GetWindowThreadProcessId(root, &rootProcess);
    return rootProcess == GetCurrentProcessId() ? nullptr : root;  // our own tree draws normally
}

}  // namespace

bool RunningUnderWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool PrepareForeignParentDc(HWND window, HDC dc) {
    if (!RunningUnderWine() || !dc) return false;
    HWND root = ForeignRoot(window);
    if (!root) return false;

    auto drawable = reinterpret_cast<ULONG_PTR>(GetPropA(root, "__wine_x11_whole_window"));
    if (!drawable) return false;

    RECT client{};
    GetClientRect(window, &client);
    // Two points: the rectangle's corners are mapped together from window's client area to the
    // root's.
    MapWindowPoints(window, root, reinterpret_cast<POINT*>(&client), 2);
    // The root's client origin may differ from its window origin.
    RECT rootWindow{};
    GetWindowRect(root, &rootWindow);
    POINT origin{0, 0};
    ClientToScreen(root, &origin);
    // With the root's window at x 100 and its client area at x 108, a child at client x 10 ends at
    // 18, counted from the window's edge.
    OffsetRect(&client, origin.x - rootWindow.left, origin.y - rootWindow.top);

    X11DrvSetDrawable escape{kX11DrvSetDrawable, static_cast<unsigned long>(drawable),
                             kIncludeInferiors, client};
    return ExtEscape(dc, kX11DrvEscape, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                     nullptr) > 0;
}

void RepaintTransparentWindowsAbove(HWND window) {
    if (!RunningUnderWine()) return;
    HWND root = ForeignRoot(window);
    if (!root) return;
    // The highest window of ours inside the foreign tree, then its siblings above it.
    const DWORD ourProcess = GetCurrentProcessId();
    HWND ours = window;
    // Stops at the first ancestor of another process, so ours ends as the outermost window in an
    // unbroken chain of our own.
    for (HWND parent = GetAncestor(ours, GA_PARENT); parent && parent != root; parent = GetAncestor(ours, GA_PARENT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(parent, &process);
        if (process != ourProcess) break;
        ours = parent;
    }
    for (HWND above = GetWindow(ours, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (IsWindowVisible(above) && (GetWindowLongA(above, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            RedrawWindow(above, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

std::string WineUnixPath(const std::wstring& windowsPath) {
    UnixFileNameFunction toUnix = UnixFileName();
    if (!toUnix) return {};
    char* unix = toUnix(windowsPath.c_str());
    if (!unix) return {};
    std::string path = unix;
    // Wine allocates the name on the process heap, so it is freed there, after the copy.
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

}  // namespace lv
