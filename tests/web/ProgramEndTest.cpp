// The browser lives only as long as the program: closed or killed, with a page busy
// fetching huge files or stuck in a request, the program takes Chromium with it and
// nothing is left running.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "BrowserProcesses.h"
#include "DesktopShellFixture.h"
#include "ProgramFixture.h"
#include "settings/Settings.h"

namespace {

using namespace lvtest;

// Fetches of a huge file without end: eight at once from its start, ranges far into
// it, and a player reading it.
const char kBusyPage[] = R"PAGE(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:#0a6"><script>
function again(i, init) { fetch('big.bin?n=' + i + '&t=' + Date.now(), init).then(function (r) { return r.arrayBuffer(); })
                            .then(function () { again(i, init); }, function () { again(i, init); }); }
for (var i = 0; i < 8; ++i) again(i);
again(8, {headers: {Range: 'bytes=1400000000-'}});
var video = document.createElement('video');
video.muted = true; video.src = 'big.bin'; document.body.appendChild(video); video.play().catch(function () {});
</script></body></html>)PAGE";

// More requests than are ever answered at once, then a synchronous one: the page sits
// inside a request.
const char kStuckPage[] = R"PAGE(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:#a06"><script>
for (var i = 0; i < 400; ++i) fetch('big.bin?n=' + i);
setTimeout(function () { for (;;) { var x = new XMLHttpRequest(); x.open('GET', 'big.bin?sync', false); x.send(); } }, 300);
</script></body></html>)PAGE";

struct EndCase {
    const char* name;
    const char* page;
    bool kill;  // else the panel is closed
};

class BrowserLifetime : public ::testing::TestWithParam<EndCase> {};

TEST_P(BrowserLifetime, TheProgramsEndLeavesNoBrowserRunning) {
    const EndCase& c = GetParam();
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    ProgramFixture program;
    const std::string run = program.runDirectory().path();
    ASSERT_TRUE(CopyFileA((DistDirectory() + "\\Installer32.dll").c_str(), (run + "\\Installer32.dll").c_str(), FALSE));
    // The runtime folder as a whole: the bridge and what it links.
    CopyTree(DistDirectory() + "\\Cef3-Library", run + "\\Cef3-Library");
    ASSERT_TRUE(FileExists(run + "\\Cef3-Library\\libtransfer.dll"));
    MakeDirectories(run + "\\weidong\\busy");
    ASSERT_TRUE(WriteFileBytes(run + "\\weidong\\busy\\index.html", c.page));
    ASSERT_TRUE(MakeSparseFile(run + "\\weidong\\busy\\big.bin", 1500000000ull));
    const std::string settings = run + "\\Settings.ini";
    lv::WriteProfileStringAtomic(settings, "Catalog", "动态壁纸", "0");
    lv::WriteProfileStringAtomic(settings, "Catalog", "Catalog", (run + "\\weidong\\busy\\index.html").c_str());
    const std::string unixRun = UnixPathOf(run);
    ASSERT_FALSE(unixRun.empty());

    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panel, nullptr);
    // The host's creation step starts the browser; the restored page gets busy.
    ASSERT_TRUE(WaitUntil([&] { return MainBrowserUnder(unixRun) != 0; }, 30000, 100)) << "no browser was started";
    ASSERT_TRUE(WaitUntil([&] {
        for (const BrowserProcess& p : BrowsersUnder(unixRun))
            if (p.IsRenderer()) return true;
        return false;
    }, 20000, 100)) << "the page never got a renderer";
    PumpMessages(2000);

    if (c.kill) {
        copy->Kill();  // the hardest end: no clean-up code of the program runs
    } else {
        PostMessageA(panel, WM_CLOSE, 0, 0);
        EXPECT_NE(copy->Wait(20000), STILL_ACTIVE) << "the program did not end";
    }
    EXPECT_TRUE(WaitUntil([&] { return BrowsersUnder(unixRun).empty(); }, 5000, 100))
        << BrowsersUnder(unixRun).size() << " browser processes outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Ends, BrowserLifetime,
                         ::testing::Values(EndCase{"busy_killed", kBusyPage, true},
                                           EndCase{"busy_closed", kBusyPage, false},
                                           EndCase{"stuck_killed", kStuckPage, true},
                                           EndCase{"stuck_closed", kStuckPage, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
