/*
 * Starts the desktop-shell program for a test, finds its Progman window by process id and ends the
 * process through a named event. The constructor blocks until a visible Progman turns up or 30
 * seconds pass, so a test has to check started() before it relies on progman().
 */
#include "DesktopShellFixture.h"

#include "ShellProtocol.h"

namespace lvtest {

HWND FindWindowOfProcess(DWORD processId, const char* className, const char* title) {
    HWND window = nullptr;
    // Passing the last hit back in resumes the search behind it, so windows of other processes
    // with the same class and title are stepped over.
    while ((window = FindWindowExA(nullptr, window, className, title)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

namespace {
struct ClassSearch { const char* className; bool found; };
BOOL CALLBACK MatchClass(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<ClassSearch*>(p);
    // EnumChildWindows also visits nested children, so a match at any depth counts; FALSE ends the
    // enumeration.
    if (WindowClass(window) == search->className) { search->found = true; return FALSE; }
    return TRUE;
}
}  // namespace

bool HasDescendantOfClass(HWND window, const char* className) {
    ClassSearch search{className, false};
    EnumChildWindows(window, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SetNamedEvent(const char* name) {
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!event) return false;
    bool ok = SetEvent(event) != FALSE;
    CloseHandle(event);
    return ok;
}

DesktopShell::DesktopShell(const std::string& layout)
    : process_(StartProcess("\"" + DistDirectory() + "\\tools\\desktop-shell.exe\" " + layout)) {
    // Several Wine servers starting side by side on a busy machine can take this long.
    progman_ = WaitForNewProgman(nullptr, 30000);
}

DesktopShell::~DesktopShell() {
    if (!Quit()) process_.Kill();
}

HWND DesktopShell::WaitForNewProgman(HWND previous, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] {
        found = FindWindowOfProcess(process_.id, "Progman", "Program Manager");
        return found && found != previous && IsWindowVisible(found);
    }, timeoutMs);
    return found != previous ? found : nullptr;
}

bool DesktopShell::Quit(DWORD timeoutMs) {
    // A process that has already ended counts as quit, so the destructor after an explicit Quit()
    // neither signals nor waits again.
    if (process_.Wait(0) != STILL_ACTIVE) return true;
    SetNamedEvent(desktopshell::kQuitEventName);
    // Pumping: windows of ours inside the shell's are destroyed with it, through our queue.
    return WaitUntil([&] { return process_.Wait(0) != STILL_ACTIVE; }, timeoutMs);
}

}  // namespace lvtest
