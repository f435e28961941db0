/*
 * Moves a host window into the shell's Progman window and hides the worker window that would lie
 * over it. EmbedBehindDesktopIcons runs the steps in order: find Progman, send it the split
 * message, reparent the host, then hide the worker. The hiding step takes a fresh snapshot of the
 * top-level windows and judges by neighbours in it. No state is kept between calls, so reparenting
 * and hiding can also be repeated on their own.
 */
#include "desktop/DesktopEmbedding.h"

#include <cstring>

#include "base/Log.h"
#include "desktop/ShellShim.h"

namespace lv {
namespace {

constexpr int kClassNameBuffer = 50;

BOOL CALLBACK AppendTopLevelWindow(HWND window, LPARAM listPointer) {
    auto& list = *reinterpret_cast<TopLevelWindowList*>(listPointer);
    // A window whose title or class cannot be read still gets its record, with that field empty:
    // HideWorkerBehindIcons depends on which entries are neighbours.
    TopLevelWindowRecord& record = list.emplace_back();
    record.handle = window;
    record.threadId = GetWindowThreadProcessId(window, &record.processId);

    int titleLength = GetWindowTextLengthA(window);
    if (titleLength > 0) {
        // One more than the length, for the terminator: "abc" needs 4. The title can change
        // between the two calls, so the string is then cut to what was really copied.
        std::string title(static_cast<size_t>(titleLength) + 1, '\0');
        int copied = GetWindowTextA(window, title.data(), titleLength + 1);
        title.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        record.title = std::move(title);
    }
    char className[kClassNameBuffer] = {};
    if (GetClassNameA(window, className, kClassNameBuffer) > 0) record.className = className;
    return TRUE;
}

// Exact, byte-wise: "workerw" or "WorkerWx" is not a worker window.
bool IsWorkerClass(const std::string& className) { return std::strcmp(className.c_str(), "WorkerW") == 0; }

bool SameProcess(HWND a, HWND b) {
    DWORD processA = 0, processB = 0;
    GetWindowThreadProcessId(a, &processA);
    GetWindowThreadProcessId(b, &processB);
    // Zero means the lookup failed; without this test two windows that have gone would count as
    // one process.
    return processA != 0 && processA == processB;
}

}  // namespace

HWND FindTopLevelWindow(const char* className, const char* title) {
    return FindWindowExA(nullptr, nullptr, className, title);
}

int CollectTopLevelWindows(TopLevelWindowList& list) {
    EnumWindows(AppendTopLevelWindow, reinterpret_cast<LPARAM>(&list));
    return static_cast<int>(list.size());
}

int FindChildWindows(HWND parent, const char* className, std::vector<HWND>& children) {
    children.clear();
    // Each search resumes after the child found last; null starts at the first.
    HWND child = nullptr;
    while ((child = FindWindowExA(parent, child, className, nullptr)) != nullptr) children.push_back(child);
    return static_cast<int>(children.size());
}

HWND IconViewBeside(HWND window) {
    HWND parent = GetAncestor(window, GA_PARENT);
    // A top-level window has the desktop window as its parent, so it has no icon view beside it.
    if (!parent || parent == GetDesktopWindow()) return nullptr;
    char className[kClassNameBuffer] = {};
    GetClassNameA(parent, className, kClassNameBuffer);
    if (std::strcmp(className, "Progman") != 0) return nullptr;
    return FindWindowExA(parent, nullptr, "SHELLDLL_DefView", nullptr);
}

void ReparentBehindDesktopIcons(HWND host, HWND progman) {
    // GetLastError is not to be trusted after SetParent under Wine: the result is.
    if (!SetParent(host, progman))
        LV_LOG_ERROR("the wallpaper host could not be placed in Progman %p", static_cast<void*>(progman));
    // Re-parenting puts the host on top of its new siblings; on a shell that keeps the
    // icon view directly under Progman that would cover the icons.
    if (HWND iconView = IconViewBeside(host)) {
        // The second argument is the window that will precede the host, so the host lands directly
        // below the icon view.
        SetWindowPos(host, iconView, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

HWND EmbedBehindDesktopIcons(HWND host) {
    HWND progman = FindTopLevelWindow("Progman", "Program Manager");
    if (!progman) LV_LOG_WARN("no \"Progman\" window: the wallpaper cannot go behind the desktop icons");
    else if (!SendMessageTimeoutA(progman, kSplitDesktopMessage, 0, 0, SMTO_NORMAL, kShellAnswerTimeoutMs, nullptr))
        LV_LOG_WARN("Progman did not answer 0x052C within %u ms", kShellAnswerTimeoutMs);
    // Also runs when progman is null: SetParent then makes the desktop the parent, and the host
    // stays outside the shell's windows.
    ReparentBehindDesktopIcons(host, progman);
    HideWorkerBehindIcons(progman);
    return progman;
}

bool HideWorkerBehindIcons(HWND progman) {
    TopLevelWindowList windows;
    int count = CollectTopLevelWindows(windows);
    std::vector<HWND> iconViews;
    bool hidden = false;
    for (int i = 0; i < count; ++i) {
        if (!IsWorkerClass(windows[i].className)) continue;
        if (FindChildWindows(windows[i].handle, "SHELLDLL_DefView", iconViews) == 0) continue;
        // The last window in the list has nothing behind it.
        if (i + 1 >= count) continue;
        // Only the shell's own empty worker: whatever else comes next in the order (the
        // notification area, a program's window) is not the desktop's to hide.
        const TopLevelWindowRecord& next = windows[i + 1];
        HWND behindIcons = next.handle;
        if (behindIcons == progman || !IsWorkerClass(next.className) || !SameProcess(behindIcons, windows[i].handle) ||
            !IsWindowVisible(behindIcons))
            continue;
        // Only posts the request, so a shell that hangs cannot block this thread. The worker may
        // therefore still be visible for a moment after true is returned.
        ShowWindowAsync(behindIcons, SW_HIDE);
        hidden = true;
    }
    return hidden;
}

}  // namespace lv
