#include <gtest/gtest.h>

#include "ProgramFixture.h"

namespace {

using namespace lvtest;

TEST(Startup, ShowsThePanelAtHighPriorityAndEndsCleanlyOnClose) {
    ProgramFixture program;
    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panel, nullptr);

    RECT rect{};
    GetWindowRect(panel, &rect);
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.bottom - rect.top, 656);
    SaveScreenshot("app-startup");

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, copy->id);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(GetPriorityClass(process), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    CloseHandle(process);

    PostMessageA(panel, WM_CLOSE, 0, 0);
    EXPECT_EQ(copy->Wait(10000), 0u);
}

TEST(SingleInstance, SecondCopyRestoresTheMinimizedFirstAndExits) {
    ProgramFixture program;
    HWND panel = program.StartAndWaitForPanel();
    ASSERT_NE(panel, nullptr);
    ShowWindow(panel, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(panel) != FALSE; }, 5000));

    Process& second = program.Start();
    EXPECT_EQ(second.Wait(20000), 0u);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(panel); }, 5000)) << "the first copy was not restored";
    EXPECT_TRUE(PanelWindowOf(second.id) == nullptr);
    EXPECT_FALSE(FileExists(program.runDirectory() / "Settings.ini")) << "the second copy changed settings";
}

TEST(SingleInstance, TwentyCopiesStartedTogetherLeaveExactlyOne) {
    ProgramFixture program;
    std::vector<Process*> copies;
    for (int i = 0; i < 20; ++i) copies.push_back(&program.Start());
    auto running = [&] {
        int n = 0;
        for (Process* p : copies) n += p->Wait(0) == STILL_ACTIVE;
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return running() <= 1; }, 60000));
    Sleep(1000);
    EXPECT_EQ(running(), 1);
    for (Process* p : copies) {
        if (p->Wait(0) != STILL_ACTIVE) EXPECT_EQ(p->Wait(0), 0u);
    }
}

TEST(SingleInstance, AnEventNamedLikeTheMarkerKeepsEveryStartFromRunning) {
    HANDLE squatter = CreateEventA(nullptr, FALSE, FALSE, "1g794");
    ASSERT_NE(squatter, nullptr);
    ProgramFixture program;
    Process& copy = program.Start();
    EXPECT_EQ(copy.Wait(20000), 0u);
    CloseHandle(squatter);
}

TEST(SingleInstance, AnotherKindOfObjectWithTheNameLetsTheCopyRunUnmarked) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "1g794");
    ASSERT_NE(mutex, nullptr);
    ProgramFixture program;
    HWND panel = program.StartAndWaitForPanel();
    EXPECT_NE(panel, nullptr);
    CloseHandle(mutex);
}

}  // namespace
