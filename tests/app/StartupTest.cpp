#include <gtest/gtest.h>

#include "ProgramFixture.h"

namespace {

using namespace lvtest;

bool DebugPrivilegeEnabled(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
    LUID debug{};
    LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &debug);
    std::vector<char> buffer(4096);
    DWORD size = 0;
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), buffer.size(), &size)) {
        auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
            if (p.Luid.LowPart == debug.LowPart && p.Luid.HighPart == debug.HighPart)
                enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    CloseHandle(token);
    return enabled;
}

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
    // Wine runs everything as an administrator, so the debug privilege is there to enable.
    EXPECT_TRUE(DebugPrivilegeEnabled(process));
    CloseHandle(process);

    PostMessageA(panel, WM_CLOSE, 0, 0);
    EXPECT_EQ(copy->Wait(10000), 0u);
}

// One first copy for the cases where later copies meet a running one; each case puts
// the panel into the state it needs from shown and normal, so they run in any order.
class SingleInstanceWithARunningCopy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        program_ = new ProgramFixture;
        panel_ = program_->StartAndWaitForPanel();
    }
    static void TearDownTestSuite() {
        delete program_;
        program_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(panel_, nullptr) << "the first copy did not start";
        ASSERT_TRUE(IsWindow(panel_)) << "the first copy has ended";
        // What the notification icon does to bring the panel back.
        ShowWindow(panel_, SW_RESTORE);
        ShowWindow(panel_, SW_SHOW);
        ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(panel_) && !IsIconic(panel_); }, 5000));
    }
    static ProgramFixture* program_;
    static HWND panel_;
};
ProgramFixture* SingleInstanceWithARunningCopy::program_ = nullptr;
HWND SingleInstanceWithARunningCopy::panel_ = nullptr;

// A minimised panel goes to the notification area: hidden, nothing of it is visible for
// a second copy to bring forward.
TEST_F(SingleInstanceWithARunningCopy, SecondCopyLeavesAPanelMinimisedToTheTrayAndExits) {
    ShowWindow(panel_, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(panel_) && !IsWindowVisible(panel_); }, 5000));

    Process& second = program_->Start();
    EXPECT_EQ(second.Wait(20000), 0u);
    PumpMessages(500);
    EXPECT_FALSE(IsWindowVisible(panel_)) << "the panel left the notification area";
    EXPECT_TRUE(PanelWindowOf(second.id) == nullptr);
    EXPECT_FALSE(FileExists(program_->runDirectory() / "Settings.ini")) << "the second copy changed settings";
}

TEST_F(SingleInstanceWithARunningCopy, NothingComesForwardWhenNoWindowIsVisibleOrTheNameDiffers) {
    ShowWindow(panel_, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel_); }, 5000));
    DWORD start = GetTickCount();
    EXPECT_EQ(program_->Start().Wait(20000), 0u);
    std::printf("second copy with the panel hidden ended after %lu ms\n", GetTickCount() - start);
    EXPECT_FALSE(IsWindowVisible(panel_));

    // A renamed copy is stopped by the marker, but finds no process of its own name.
    ShowWindow(panel_, SW_SHOWMINIMIZED);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(panel_) != FALSE; }, 5000));
    const std::string renamed = program_->runDirectory() / "Other.exe";
    ASSERT_TRUE(CopyFileA(program_->runDirectory().programPath().c_str(), renamed.c_str(), FALSE));
    Process other = StartProcess("\"" + renamed + "\"", program_->runDirectory().path());
    EXPECT_EQ(other.Wait(20000), 0u);
    EXPECT_TRUE(IsIconic(panel_)) << "a copy under another name brought the panel forward";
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
        if (p->Wait(0) != STILL_ACTIVE) {
            EXPECT_EQ(p->Wait(0), 0u);
        }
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
