// A start within five minutes of Windows starting is a start with Windows: the panel
// goes straight to the notification area. The program here is the real start-up run by
// this test's own executable with its clock replaced; nothing else differs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DesktopShellFixture.h"
#include "ProgramFixture.h"
#include "app/Application.h"
#include "app/MainWindow.h"

namespace {

using namespace lvtest;

constexpr const char* kTickSwitch = "--program-with-tick=";
DWORD g_programTick = 0;
DWORD WINAPI ProgramTick() { return g_programTick; }

std::string OwnPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

struct TickCase {
    DWORD tick;
    bool panelShown;
};

class FiveMinuteRule : public ::testing::TestWithParam<TickCase> {};

TEST_P(FiveMinuteRule, DecidesBetweenThePanelAndTheIconAlone) {
    const TickCase c = GetParam();
    WaitUntilPastStartWithWindows();
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    RunDirectoryFixture run(std::vector<std::string>{"APlayerCaller.dll"});
    ASSERT_TRUE(CopyFileA(OwnPath().c_str(), run.programPath().c_str(), FALSE));
    Process program = StartProcess("\"" + run.programPath() + "\" " + kTickSwitch + std::to_string(c.tick), run.path());
    ASSERT_NE(program.handle, nullptr);

    HWND panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        panel = MainWindowOf(program.id);
        return panel && !WindowOfProcessWithClass(program.id, "Lumivane.SplashWindow") &&
               WindowOfProcessWithClass(program.id, "Lumivane.HostWindow");
    }, 40000)) << "start-up did not get past the splash";
    HWND tray = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (tray = WineTrayWindow()) && IsWindowVisible(tray); }, 5000))
        << "no notification icon";
    PumpMessages(1500);
    EXPECT_EQ(IsWindowVisible(panel) != FALSE, c.panelShown) << "tick " << c.tick;
    if (!c.panelShown) {
        // The icon brings it back.
        ClickFirstTrayIcon(TrayClick::kLeft);
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(panel) && !IsIconic(panel); }, 5000))
            << "a click on the icon did not show the panel";
    }
    PostMessageA(panel, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(15000), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ticks, FiveMinuteRule,
                         ::testing::Values(TickCase{1000, false}, TickCase{299999, false}, TickCase{300000, true}));

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kTickSwitch, std::strlen(kTickSwitch)) == 0) {
            g_programTick = static_cast<DWORD>(std::strtoul(argv[i] + std::strlen(kTickSwitch), nullptr, 10));
            lv::SetTickCountSourceForTesting(ProgramTick);
            lv::RunProgram();
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
