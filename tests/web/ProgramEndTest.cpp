// The browser lives only as long as the program: killed or closed, the program takes
// Chromium with it (its command pipe closes), and nothing is left running.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DesktopShellFixture.h"
#include "ProgramFixture.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace {

using namespace lvtest;

std::string UnixPathOf(const std::string& windowsPath) { return lv::WineUnixPath(lv::AnsiToWide(windowsPath)); }

// Browser processes whose profile lies under the given run directory.
int BrowsersUnder(const std::string& unixRunDirectory) {
    int count = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return -1;
    do {
        if (data.cFileName[0] < '0' || data.cFileName[0] > '9') continue;
        // /proc files report no size: read them in pieces.
        std::string cmdline;
        HANDLE file = CreateFileA((std::string("Z:\\proc\\") + data.cFileName + "\\cmdline").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        char chunk[4096];
        DWORD read = 0;
        while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) cmdline.append(chunk, read);
        CloseHandle(file);
        if (cmdline.find("--user-data-dir=" + unixRunDirectory + "/UserData/") != std::string::npos) ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return count;
}

TEST(BrowserLifetime, AKilledProgramLeavesNoBrowserRunning) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    ProgramFixture program;
    const std::string run = program.runDirectory().path();
    MakeDirectories(run + "\\Cef3-Library");
    ASSERT_TRUE(CopyFileA((DistDirectory() + "\\Installer32.dll").c_str(), (run + "\\Installer32.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((DistDirectory() + "\\Cef3-Library\\libtransfer.dll").c_str(),
                          (run + "\\Cef3-Library\\libtransfer.dll").c_str(), FALSE));
    const std::string unixRun = UnixPathOf(run);
    ASSERT_FALSE(unixRun.empty());

    Process* copy = nullptr;
    ASSERT_NE(program.StartAndWaitForPanel(&copy), nullptr);
    // The host's creation step starts the browser on its surface.
    ASSERT_TRUE(WaitUntil([&] { return BrowsersUnder(unixRun) > 0; }, 30000, 100)) << "no browser was started";

    copy->Kill();  // the hardest end: no clean-up code of the program runs
    EXPECT_TRUE(WaitUntil([&] { return BrowsersUnder(unixRun) == 0; }, 10000, 100))
        << BrowsersUnder(unixRun) << " browser processes outlived the program";
}

}  // namespace
