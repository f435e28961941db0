// The browser lives only as long as the program: killed or closed, the program takes
// Chromium with it (its command pipe closes), and nothing is left running.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DesktopShellFixture.h"
#include "ProgramFixture.h"

namespace {

using namespace lvtest;

TEST(BrowserLifetime, AKilledProgramLeavesNoBrowserRunning) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    ProgramFixture program;
    const std::string run = program.runDirectory().path();
    program.StageBrowser();
    ASSERT_TRUE(FileExists(run + "\\Cef3-Library\\libtransfer.dll"));

    Process* copy = nullptr;
    ASSERT_NE(program.StartAndWaitForPanel(&copy), nullptr);
    // The host's creation step starts the browser on its surface.
    ASSERT_TRUE(WaitUntil([&] { return BrowsersUnder(run) > 0; }, 30000, 100)) << "no browser was started";

    copy->Kill();  // the hardest end: no clean-up code of the program runs
    EXPECT_TRUE(WaitUntil([&] { return BrowsersUnder(run) == 0; }, 10000, 100))
        << BrowsersUnder(run) << " browser processes outlived the program";
}

}  // namespace
