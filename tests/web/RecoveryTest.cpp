// The real browser under Wine crashes and comes back: its process killed, a page's
// renderer killed, a page that eats memory until its renderer dies. Three crashes in
// two minutes and the bridge gives up, leaving the surface black and saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BrowserProcesses.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

using namespace lvtest;

constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr COLORREF kPageColour = RGB(0, 150, 200);
// A new browser's first picture of the page, on a machine busy with other browsers.
constexpr DWORD kPageBackMs = 30000;

std::string Weidong() { return lv::RunDirectory() + "\\weidong"; }
std::string UnixUserData() { return UnixPathOf(lv::RunDirectory() + "\\UserData"); }

const char kPage[] = "<!DOCTYPE html><html><body style=\"margin:0;height:100vh;background:rgb(0,150,200)\"></body></html>";

// Eats memory on its first load only, so the page comes back after its renderer died.
const char kHungryPage[] = R"PAGE(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:rgb(0,150,200)"><script>
if (!localStorage.getItem('ate')) {
  localStorage.setItem('ate', '1');
  document.body.style.background = 'rgb(200,40,40)';
  setTimeout(function () { var hoard = []; for (;;) hoard.push(new Array(1 << 20).fill(Math.random())); }, 500);
}
</script></body></html>)PAGE";

class Recovery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        lv::InitBrowserRuntime();
        lvtest::Web();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "LvRecoveryHost";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        host_ = CreateWindowExA(WS_EX_TOPMOST, "LvRecoveryHost", "recovery", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        HWND surface = CreateWindowExA(0, "LvRecoveryHost", "外形框1", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, host_,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
        lvtest::Web().CreateBrowser(surface, kWidth, kHeight);
        browserWindow_ = FindWindowExA(surface, nullptr, nullptr, nullptr);
        ASSERT_NE(browserWindow_, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return lvtest::Web().browserWindow() == browserWindow_; }, 30000, 50)) << "never reported";
    }
    void TearDown() override {
        DestroyWindow(host_);  // the browser goes, and with the last one its process
        EXPECT_TRUE(WaitUntil([] { return BrowsersUnder(UnixUserData()).empty(); }, 10000, 100))
            << "the browser process outlived its last browser";
    }

    static void Show(const char* folder, const char* page) {
        MakeDirectories(Weidong() + "\\" + folder);
        ASSERT_TRUE(WriteFileBytes(Weidong() + "\\" + folder + "\\index.html", page));
        lvtest::Web().Load(folder);
    }
    static bool Shows(COLORREF colour, DWORD timeoutMs) {
        return WaitUntil([&] { return ColourNear(ScreenPixel(kWidth / 2, kHeight / 2), colour, 16); }, timeoutMs, 50);
    }
    // Shows the plain page and paints over it from its own script, so that its coming
    // back can be seen.
    static void ShowPaintedOver(const char* folder) {
        Show(folder, kPage);
        ASSERT_TRUE(Shows(kPageColour, 20000));
        PaintOver();
    }
    static void PaintOver() {
        lv::BrowserObject browser = lv::GetBrowserObject(lvtest::Web().browserWindow());
        lv::FrameObject frame = browser.GetMainFrame();
        std::string ignored;
        frame.ExecuteJavaScriptEx("document.body.style.background = 'rgb(250,220,0)'; 1", ignored);
        ASSERT_TRUE(Shows(RGB(250, 220, 0), 10000)) << "the page could not be painted over";
    }
    static int WaitForNewMainBrowser(int old) {
        int found = 0;
        WaitUntil([&] { found = MainBrowserUnder(UnixUserData()); return found != 0 && found != old; }, 15000, 100);
        return found != old ? found : 0;
    }

    HWND host_ = nullptr;
    HWND browserWindow_ = nullptr;
};

TEST_F(Recovery, AKilledBrowserProcessIsStartedAgainWithThePage) {
    ShowPaintedOver("Killed");
    if (HasFatalFailure()) return;
    int first = MainBrowserUnder(UnixUserData());
    ASSERT_NE(first, 0);
    KillUnixProcess(first);
    EXPECT_NE(WaitForNewMainBrowser(first), 0) << "no new browser process";
    bool back = Shows(kPageColour, kPageBackMs);
    SaveScreenshot("web-recovery-browser-killed");
    EXPECT_TRUE(back) << "the wallpaper did not come back";
}

TEST_F(Recovery, AKilledRendererIsReplacedAndThePageLoadedAgain) {
    ShowPaintedOver("Renderer");
    if (HasFatalFailure()) return;
    int main = MainBrowserUnder(UnixUserData());
    int killed = 0;
    for (const BrowserProcess& p : BrowsersUnder(UnixUserData()))
        if (p.IsRenderer()) KillUnixProcess(killed = p.pid);
    ASSERT_NE(killed, 0) << "no renderer found";
    EXPECT_TRUE(Shows(kPageColour, kPageBackMs)) << "the wallpaper did not come back";
    EXPECT_EQ(MainBrowserUnder(UnixUserData()), main) << "the browser process itself needed no restart";
}

TEST_F(Recovery, APageThatEatsMemoryEndsOnlyItsRendererAndComesBack) {
    Show("Hungry", kHungryPage);
    ASSERT_TRUE(Shows(RGB(200, 40, 40), 20000)) << "the page did not start";
    bool back = Shows(kPageColour, 20000);
    SaveScreenshot("web-recovery-memory-eater");
    EXPECT_TRUE(back) << "the wallpaper did not come back after its renderer ran out of memory";
}

// A page stuck in an endless loop has not crashed: nothing is restarted or reloaded.
TEST_F(Recovery, APageThatOnlyHangsIsLeftAlone) {
    Show("Hanging", R"PAGE(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:rgb(0,150,200)"><script>
setTimeout(function () { document.body.style.background = 'rgb(250,220,0)'; setTimeout(function () { for (;;) {} }, 300); }, 200);
</script></body></html>)PAGE");
    ASSERT_TRUE(Shows(RGB(250, 220, 0), 20000)) << "the page did not start";
    const int main = MainBrowserUnder(UnixUserData());
    std::vector<int> renderers;
    for (const BrowserProcess& p : BrowsersUnder(UnixUserData()))
        if (p.IsRenderer()) renderers.push_back(p.pid);
    const std::string logPath = lv::WideToAnsi(lv::log::FilePath());
    const size_t logBefore = ReadFileBytes(logPath).size();
    PumpMessages(5000);
    std::string logged = ReadFileBytes(logPath);
    logged = logged.size() >= logBefore ? logged.substr(logBefore) : logged;
    EXPECT_EQ(logged.find("crash"), std::string::npos) << logged;
    EXPECT_EQ(MainBrowserUnder(UnixUserData()), main) << "the browser was restarted";
    for (int pid : renderers) {
        bool alive = false;
        for (const BrowserProcess& p : BrowsersUnder(UnixUserData())) alive = alive || p.pid == pid;
        EXPECT_TRUE(alive) << "renderer " << pid << " was ended";
    }
    // The last frame stays: the page was not loaded again.
    EXPECT_TRUE(ColourNear(ScreenPixel(kWidth / 2, kHeight / 2), RGB(250, 220, 0), 16));
}

TEST_F(Recovery, ThreeCrashesInARowLeaveTheSurfaceBlackAndSayWhy) {
    ShowPaintedOver("Three");
    if (HasFatalFailure()) return;
    int pid = MainBrowserUnder(UnixUserData());
    for (int crash = 1; crash <= 3; ++crash) {
        ASSERT_NE(pid, 0) << "crash " << crash;
        KillUnixProcess(pid);
        if (crash < 3) {
            pid = WaitForNewMainBrowser(pid);
            // The page itself is back (loaded again, not the last frame left standing).
            ASSERT_TRUE(Shows(kPageColour, kPageBackMs)) << "not back after crash " << crash;
            PaintOver();
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_TRUE(Shows(RGB(0, 0, 0), 5000)) << "the surface did not turn black";
    // Longer than every back-off: no fourth start.
    PumpMessages(6000);
    EXPECT_EQ(MainBrowserUnder(UnixUserData()), 0) << "the browser was started a fourth time";
    SaveScreenshot("web-recovery-gave-up");
    std::string log = ReadFileBytes(lv::WideToAnsi(lv::log::FilePath()));
    EXPECT_NE(log.find("stay black"), std::string::npos) << "the log does not say why";
    // The user's next choice starts afresh.
    Show("Afresh", kPage);
    EXPECT_TRUE(Shows(kPageColour, 20000)) << "a new choice after giving up showed nothing";
}

std::string LogSince(size_t start) {
    std::string log = ReadFileBytes(lv::WideToAnsi(lv::log::FilePath()));
    return log.size() >= start ? log.substr(start) : log;
}

size_t LogSize() { return ReadFileBytes(lv::WideToAnsi(lv::log::FilePath())).size(); }

// The most crashes the bridge has counted for a page, as its log says ("crashed (2 in
// two minutes)"), in the log written since start.
int CountedCrashes(size_t logStart) {
    const std::string log = LogSince(logStart);
    int most = 0;
    for (size_t at = log.find("crashed ("); at != std::string::npos; at = log.find("crashed (", at + 1))
        most = std::max(most, std::atoi(log.c_str() + at + 9));
    return most;
}

// A page's renderer that crashes again and again gives up that wallpaper only: the
// browser stays, and the next choice shows. Every renderer of the browser is killed at
// once, the spare one the page is reloaded into among them, so one round may count two
// crashes: the rounds go by what the bridge counted.
TEST_F(Recovery, ThreeRendererCrashesGiveUpOnlyThatWallpaper) {
    ShowPaintedOver("Fragile");
    if (HasFatalFailure()) return;
    const int main = MainBrowserUnder(UnixUserData());
    const size_t logStart = LogSize();
    int counted = 0;
    for (int round = 1; round <= 6 && counted < 3; ++round) {
        SCOPED_TRACE(round);
        int killed = 0;
        for (const BrowserProcess& p : BrowsersUnder(UnixUserData()))
            if (p.IsRenderer()) KillUnixProcess(killed = p.pid);
        ASSERT_NE(killed, 0) << "no renderer found";
        const int before = counted;
        ASSERT_TRUE(WaitUntil([&] { return (counted = CountedCrashes(logStart)) > before; }, 15000, 100))
            << "the crash was not counted";
        if (counted < 3) {
            ASSERT_TRUE(Shows(kPageColour, kPageBackMs)) << "not back after " << counted << " crashes";
            PaintOver();
            if (HasFatalFailure()) return;
        }
    }
    ASSERT_GE(counted, 3);
    EXPECT_TRUE(Shows(RGB(0, 0, 0), 10000)) << "the wallpaper was not given up";
    EXPECT_EQ(MainBrowserUnder(UnixUserData()), main) << "the browser itself was given up";
    Show("Sturdy", "<!DOCTYPE html><html><body style=\"margin:0;height:100vh;background:rgb(90,200,90)\"></body></html>");
    EXPECT_TRUE(Shows(RGB(90, 200, 90), 20000)) << "the next choice did not show";
}

uint64_t ResidentBytes(int pid) {
    const std::string status = ReadProcFile("Z:\\proc\\" + std::to_string(pid) + "\\status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 6, nullptr, 10) * 1024;
}

// Array buffers are not in the script heap: their memory is bounded per renderer. The
// page is ended once, its last picture stays, and it is not loaded again.
TEST_F(Recovery, APageThatHoldsTooMuchMemoryIsEndedOnceAndItsLastPictureStays) {
    const size_t logStart = LogSize();
    Show("Hoarder", R"PAGE(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:rgb(120,60,200)"><script>
var hoard = [];
setTimeout(function grow() {
  if (hoard.length < 96) { hoard.push(new Uint8Array(32 << 20).fill(hoard.length + 1)); setTimeout(grow, 100); }
}, 500);
</script></body></html>)PAGE");
    ASSERT_TRUE(Shows(RGB(120, 60, 200), 20000)) << "the page did not start";
    uint64_t peak = 0;
    const bool ended = WaitUntil(
        [&] {
            for (const BrowserProcess& p : BrowsersUnder(UnixUserData()))
                if (p.IsRenderer()) peak = std::max(peak, ResidentBytes(p.pid));
            return LogSince(logStart).find("over the bound") != std::string::npos;
        },
        40000, 100);
    std::printf("the page's renderer reached %.0f MiB\n", peak / 1048576.0);
    ASSERT_TRUE(ended) << "the page was never ended";
    PumpMessages(4000);  // time for a reload that must not come
    SaveScreenshot("web-recovery-memory-bound");
    EXPECT_TRUE(ColourNear(ScreenPixel(kWidth / 2, kHeight / 2), RGB(120, 60, 200), 16)) << "the last picture went";
    const std::string log = LogSince(logStart);
    EXPECT_EQ(log.find("over the bound"), log.rfind("over the bound")) << "ended more than once: " << log;
    for (const BrowserProcess& p : BrowsersUnder(UnixUserData())) {
        if (p.IsRenderer()) {
            EXPECT_LT(ResidentBytes(p.pid), 1ull << 30) << p.pid;
        }
    }
    Show("AfterHoarder", "<!DOCTYPE html><html><body style=\"margin:0;height:100vh;background:rgb(90,200,90)\"></body></html>");
    EXPECT_TRUE(Shows(RGB(90, 200, 90), 20000)) << "the next choice did not show";
}

}  // namespace
