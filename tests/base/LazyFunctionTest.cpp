/*
 * Checks that a LazyFunction looks up its target once, at the first call, and that a failed lookup
 * ends the process with a message box naming the DLL and the function. The failing cases run in
 * lazy_caller.exe, because they would end the test process too: the test finds that process's
 * dialog, reads it, answers OK and checks the exit code. The last test checks that handle owners
 * close what they hold at scope end and on move assignment, but not after release.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/Handles.h"
#include "base/LazyFunction.h"

namespace {

using namespace lvtest;

std::string MessageBoxText(HWND box) {
    std::string text;
    // Joins the texts of the direct children, buttons included, so a search needs no control id.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        text += WindowText(child) + "|";
    }
    return text;
}

HWND DialogOf(DWORD processId) {
    // #32770 is the window class of system dialogs, message boxes among them.
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowClass(w) == "#32770"; });
}

TEST(LazyFunction, BindsByNameAtTheFirstCall) {
    lv::LazyFunction<DWORD __stdcall()> currentProcess("kernel32.dll", "GetCurrentProcessId");
    // The counter runs over all LazyFunction objects of the process, so only differences from this
    // start value mean anything.
    const long before = lv::EngineFunctionLookups();
    EXPECT_EQ(currentProcess(), GetCurrentProcessId());
    EXPECT_EQ(lv::EngineFunctionLookups(), before + 1);
    // Later calls use the bound address: no further lookup.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(currentProcess(), GetCurrentProcessId());
    EXPECT_EQ(lv::EngineFunctionLookups(), before + 1);
    lv::LazyFunction<DWORD __stdcall()> another("kernel32.dll", "GetCurrentThreadId");
    EXPECT_EQ(another(), GetCurrentThreadId());
    EXPECT_EQ(lv::EngineFunctionLookups(), before + 2);
}

TEST(LazyFunction, MissingDllOrFunctionIsNamedAndEndsTheProgram) {
    struct Case { const char* dll; const char* function; } cases[] = {
        {"NoSuchEngine.dll", "APlayer_Create"},
        {"kernel32.dll", "NoSuchFunction"},
    };
    const std::string caller = BuildDirectory() + "\\tests\\lazy_caller.exe";
    for (const Case& c : cases) {
        Process p = StartProcess("\"" + caller + "\" " + c.dll + " " + c.function);
        ASSERT_NE(p.handle, nullptr);
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = DialogOf(p.id)) != nullptr; }, 20000)) << c.dll;
        std::string text = MessageBoxText(box);
        EXPECT_NE(text.find(c.dll), std::string::npos) << text;
        EXPECT_NE(text.find(c.function), std::string::npos) << text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // Code 1 marks the failed lookup; lazy_caller itself would return 7 after a call or 2 for
        // missing arguments.
        EXPECT_EQ(p.Wait(10000), 1u) << c.dll;
        p.Kill();
    }
}

TEST(Handles, OwnersCloseOnResetMoveAndScopeEnd) {
    auto isOpen = [](HANDLE h) { DWORD flags; return GetHandleInformation(h, &flags) != FALSE; };
    HANDLE raw = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    {
        lv::UniqueHandle a(raw);
        lv::UniqueHandle b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    lv::UniqueHandle owner(first);
    // The assignment has to close first before it takes over second.
    owner = lv::UniqueHandle(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
    HANDLE released = owner.release();
    EXPECT_FALSE(owner);
    EXPECT_TRUE(isOpen(released));
    CloseHandle(released);

    lv::UniqueFileHandle invalid(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(invalid) << "INVALID_HANDLE_VALUE is no handle";
}

}  // namespace
