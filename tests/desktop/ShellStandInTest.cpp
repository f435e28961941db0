/*
 * Starts the desktop shell program as a separate process and checks from outside how its windows
 * behave. A test builds a DesktopShell with a layout name, sends the split message to its Progman
 * window and then reads the window tree, the Z order or the exit code. The restart and quit tests
 * are parameterised by Trigger, so one body covers the named event, the registered message and,
 * for quitting, WM_CLOSE. Broadcasts are counted through a listener window and two globals, so the
 * listener has to exist before the shell starts.
 */
#include <gtest/gtest.h>

#include "DesktopShellFixture.h"
#include "ShellProtocol.h"
#include "desktop/ShellShim.h"

namespace {

using namespace lvtest;
using namespace desktopshell;

// A hidden top-level window that counts the shell's "TaskbarCreated" broadcasts.
UINT g_taskbarCreated = 0;
// Changed by the window procedure on the test's own thread, so it needs no lock but rises only
// while that thread handles messages.
int g_taskbarCreatedCount = 0;
LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // RegisterWindowMessageA returns 0 on failure, and 0 is also WM_NULL. Without the second test
    // a failed registration would count stray null messages.
    if (message == g_taskbarCreated && message != 0) ++g_taskbarCreatedCount;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Sets the count back to 0, so a test that calls this once counts from its own start. A second
// call in the same process finds the class already registered; that failure is ignored and the
// window is made from the earlier registration. The caller destroys the window.
HWND CreateListener() {
    g_taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    g_taskbarCreatedCount = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LvTest.TaskbarListener";
    RegisterClassA(&wc);
    // It has to be a real top-level window: broadcasts do not reach message-only windows.
    return CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

// Null until the desktop is split: the icon view then sits in a WorkerW instead of directly in
// Progman. The search keeps to the shell's own process, so a WorkerW of another process cannot
// match.
HWND IconWorkerOf(const DesktopShell& shell) {
    for (HWND window : TopLevelWindowsOf(shell.process().id)) {
        if (WindowClass(window) == "WorkerW" && HasDescendantOfClass(window, "SHELLDLL_DefView")) return window;
    }
    return nullptr;
}

enum class Trigger { Event, Message, Close };

// An ASSERT needs a function returning void, and its failure leaves only this function, not the
// calling test. The messages are posted, so the test does not wait on a window that is about to be
// destroyed. Close uses neither name.
void Send(Trigger trigger, HWND progman, const char* eventName, const char* messageName) {
    switch (trigger) {
    case Trigger::Event: ASSERT_TRUE(SetNamedEvent(eventName)); break;
    case Trigger::Message: PostMessageA(progman, RegisterWindowMessageA(messageName), 0, 0); break;
    case Trigger::Close: PostMessageA(progman, WM_CLOSE, 0, 0); break;
    }
}

class ShellRestart : public testing::TestWithParam<Trigger> {};

TEST_P(ShellRestart, RecreatesAFreshDesktopAndBroadcastsTaskbarCreated) {
    HWND listener = CreateListener();
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    // Like the shell, the stand-in announces its first start too.
    EXPECT_TRUE(WaitUntil([] { return g_taskbarCreatedCount == 1; }, 5000));
    HWND oldProgman = shell.progman();
    // Returns once Progman has handled the message or after one second, so the worker can be
    // looked up right away. The result is dropped because the assertion on oldWorker covers a
    // failed split.
    SendMessageTimeoutA(oldProgman, lv::kSplitDesktopMessage, 0, 0, SMTO_NORMAL, 1000, nullptr);
    HWND oldWorker = IconWorkerOf(shell);
    ASSERT_NE(oldWorker, nullptr) << "the shell did not split the desktop";
    // The guest belongs to the test process but its parent belongs to the shell, so its end is
    // waited for below instead of being read once.
    HWND guest = CreateWindowExA(0, "STATIC", "guest", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetParent(guest, oldProgman);

    Send(GetParam(), oldProgman, kRestartEventName, kRestartMessageName);
    HWND newProgman = shell.WaitForNewProgman(oldProgman);
    ASSERT_NE(newProgman, nullptr);
    EXPECT_TRUE(WaitUntil([] { return g_taskbarCreatedCount == 2; }, 5000));
    EXPECT_FALSE(IsWindow(oldProgman));
    EXPECT_FALSE(IsWindow(oldWorker));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(guest); }, 5000)) << "windows inside the old desktop survive it";
    EXPECT_NE(FindWindowExA(newProgman, nullptr, "SHELLDLL_DefView", nullptr), nullptr);
    // A fresh desktop is unsplit: the icon view is back in Progman itself.
    EXPECT_EQ(IconWorkerOf(shell), nullptr);

    // The new desktop answers 0x052C again.
    SendMessageTimeoutA(newProgman, lv::kSplitDesktopMessage, 0, 0, SMTO_NORMAL, 1000, nullptr);
    EXPECT_NE(IconWorkerOf(shell), nullptr);
    if (IsWindow(guest)) DestroyWindow(guest);
    DestroyWindow(listener);
}

// Close is left out because WM_CLOSE ends the shell, as ShellQuit expects.
INSTANTIATE_TEST_SUITE_P(Triggers, ShellRestart, testing::Values(Trigger::Event, Trigger::Message));

class ShellQuit : public testing::TestWithParam<Trigger> {};

TEST_P(ShellQuit, EndsTheShellAndItsWindows) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    SendMessageTimeoutA(shell.progman(), lv::kSplitDesktopMessage, 0, 0, SMTO_NORMAL, 1000, nullptr);
    Send(GetParam(), shell.progman(), kQuitEventName, kQuitMessageName);
    EXPECT_EQ(shell.process().Wait(10000), 0u);
    // Searches the whole desktop, not one process, so another running shell would fail this too.
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Progman", nullptr), nullptr);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "WorkerW", nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Triggers, ShellQuit, testing::Values(Trigger::Event, Trigger::Message, Trigger::Close));

// A shell started after a crash announces itself as well; one started "quiet" does not.
TEST(ShellStandIn, EveryStartAnnouncesItselfUnlessStartedQuiet) {
    // One listener spans both shells, so the count of 1 from the first start must still be 1 after
    // the quiet one.
    HWND listener = CreateListener();
    {
        DesktopShell shell("classic");
        ASSERT_TRUE(shell.started());
        EXPECT_TRUE(WaitUntil([] { return g_taskbarCreatedCount == 1; }, 5000));
        shell.process().Kill();
    }
    {
        DesktopShell shell(std::string("classic ") + kQuietStartWord);
        ASSERT_TRUE(shell.started());
        // A missing broadcast cannot be waited for, so messages are handled for a full second to
        // let one arrive.
        PumpMessages(1000);
        EXPECT_EQ(g_taskbarCreatedCount, 1) << "a quiet start was announced";
    }
    DestroyWindow(listener);
}

TEST(ShellStandIn, RefusesAnUnknownLayout) {
    Process shell = StartProcess("\"" + DistDirectory() + "\\tools\\desktop-shell.exe\" WorkerW");
    EXPECT_EQ(shell.Wait(10000), 2u);
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Progman", nullptr), nullptr);
}

// Walks upwards from lower. With A, B, C from top to bottom, IsAbove(A, C) steps to B, then A, and
// is true; IsAbove(C, A) finds nothing above A and is false. A window is not above itself.
bool IsAbove(HWND upper, HWND lower) {
    for (HWND w = lower; (w = GetWindow(w, GW_HWNDPREV)) != nullptr;) {
        if (w == upper) return true;
    }
    return false;
}

TEST(ShellStandIn, CoversThePrimaryScreenBelowTheProgramsWindows) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    RECT r{};
    GetWindowRect(shell.progman(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));

    HWND mine = CreateWindowExA(0, "STATIC", "mine", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                nullptr);
    // The workers the split creates stay below the windows already shown.
    SendMessageTimeoutA(shell.progman(), lv::kSplitDesktopMessage, 0, 0, SMTO_NORMAL, 1000, nullptr);
    PumpMessages(500);
    EXPECT_TRUE(IsAbove(mine, shell.progman()));
    for (HWND window : TopLevelWindowsOf(shell.process().id)) {
        if (WindowClass(window) == "WorkerW") {
            EXPECT_TRUE(IsAbove(mine, window)) << "a worker covers our window";
        }
    }
    DestroyWindow(mine);
}

}  // namespace
