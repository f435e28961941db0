// A web wallpaper that stands aside, on the real engine: the page is told it is hidden,
// its animation frames stop, no frames reach the program and the last one stays on the
// screen; afterwards everything goes on.
#include <gtest/gtest.h>

#include <string>

#include "BrowserProbe.h"
#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

// Takes one real browser page through being shown, paused, resumed, paused again, reloaded and
// resumed. Two kinds of evidence are used on the way: the count of frames the program has received
// and the colour of a pixel on the screen. The page's own script keeps a third record in seen,
// which is read back once the page runs again. The steps build on one another, because a pause
// proves nothing until frames are known to flow.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr COLORREF kPageColour = RGB(40, 170, 200);

// Records what the page lives through; read back once it runs again.
const char kWatchingPage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@keyframes spin { to { transform: rotate(360deg) } }
</style></head><body style="margin:0;height:100vh;background:rgb(40,170,200)">
<div style="position:absolute;left:40%;top:60%;width:40px;height:40px;background:#fff;animation:spin 1s linear infinite"></div>
<script>
var seen = { events: [], frames: 0, framesWhenHidden: -1, framesWhenShown: -1 };
document.addEventListener('visibilitychange', function () {
  seen.events.push(document.visibilityState + ':' + document.hidden);
  if (document.hidden) seen.framesWhenHidden = seen.frames; else seen.framesWhenShown = seen.frames;
});
(function frame() { seen.frames++; requestAnimationFrame(frame); })();
</script></body></html>)PAGE";

TEST(WallpaperPause, APausedPageIsHiddenGetsNoFramesKeepsItsPictureAndGoesOnAfter) {
    lv::InitBrowserRuntime();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "LvPauseTestHost";
    RegisterClassA(&wc);
    // The topmost popup starts at 0,0, so client and screen coordinates agree and ordinary windows
    // do not cover the pixel read later.
    HWND host = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "pause test", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    HWND surface = CreateWindowExA(0, wc.lpszClassName, "外形框1", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                   kWidth, kHeight, host, nullptr, wc.hInstance, nullptr);
    lvtest::Web().CreateBrowser(surface, kWidth, kHeight);
    // CreateBrowser does not wait for the engine: browserWindow() stays null until the browser has
    // been reported.
    ASSERT_TRUE(lvtest::WaitUntil([] { return lvtest::Web().browserWindow() != nullptr; }, 30000, 50));

    const std::string folder = lv::RunDirectory() + "\\weidong\\Watching";
    lvtest::MakeDirectories(folder);
    ASSERT_TRUE(lvtest::WriteFileBytes(folder + "\\index.html", kWatchingPage));
    lvtest::Web().Load("Watching");
    // Works out to (80, 50), plain background. The spinning square rests at (256, 240) and its
    // corners reach only about 8 pixels beyond its edges, so the animation cannot disturb the
    // reading.
    const POINT sample{kWidth / 8, kHeight / 8};
    ASSERT_TRUE(lvtest::WaitUntil([&] { return lvtest::ColourNear(lvtest::ScreenPixel(sample.x, sample.y), kPageColour, 16); },
                                  20000, 50));
    int start = lvtest::BrowserFramesReceived();
    // Without this the pause checks below would also pass on a page that never drew a frame.
    ASSERT_TRUE(lvtest::WaitUntil([&] { return lvtest::BrowserFramesReceived() > start + 10; }, 15000, 50)) << "no frames at all";

    lvtest::Web().SetStandingAside(true);
    // Frames already on their way get a second to arrive. The two seconds after that are the
    // measured stretch, with one straggler allowed.
    lvtest::PumpMessages(1000);
    const int paused = lvtest::BrowserFramesReceived();
    lvtest::PumpMessages(2000);
    EXPECT_LE(lvtest::BrowserFramesReceived() - paused, 1) << "frames kept coming while paused";
    // The last frame stays: the browser window is not cleared.
    InvalidateRect(lvtest::Web().browserWindow(), nullptr, TRUE);
    lvtest::PumpMessages(300);
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(sample.x, sample.y), kPageColour, 16))
        << "the paused page's picture is gone";
    lvtest::SaveScreenshot("web-wallpaper-paused");

    // Asking twice changes nothing; a page loaded while paused stays paused.
    lvtest::Web().SetStandingAside(true);
    // One false ends the pause although true was asked twice: standing aside is a state, not a
    // count.
    lvtest::Web().SetStandingAside(false);
    const int resumed = lvtest::BrowserFramesReceived();
    EXPECT_TRUE(lvtest::WaitUntil([&] { return lvtest::BrowserFramesReceived() > resumed + 5; }, 10000, 50))
        << "no frames after the pause ended";
    // The exact list also shows that the repeated true brought no second hidden event.
    EXPECT_EQ(lvtest::EvaluateInMainFrame("seen.events.join(',')"), "hidden:true,visible:false");
    // Both fields start at -1 and would differ by 0 without any event too, so this check leans on
    // the one before it.
    EXPECT_EQ(lvtest::EvaluateInMainFrame("String(seen.framesWhenShown - seen.framesWhenHidden)"), "0")
        << "animation frames ran while the page was hidden";
    EXPECT_EQ(lvtest::EvaluateInMainFrame("String(document.hidden)"), "false");

    lvtest::Web().SetStandingAside(true);
    lvtest::PumpMessages(500);
    lvtest::Web().Load("Watching");
    lvtest::PumpMessages(3000);
    // Counting starts three seconds after the load, so a frame the load itself brings is not held
    // against the pause.
    const int reloaded = lvtest::BrowserFramesReceived();
    lvtest::PumpMessages(1500);
    EXPECT_LE(lvtest::BrowserFramesReceived() - reloaded, 1) << "a page loaded while paused draws";
    lvtest::Web().SetStandingAside(false);
    const int after = lvtest::BrowserFramesReceived();
    EXPECT_TRUE(lvtest::WaitUntil([&] { return lvtest::BrowserFramesReceived() > after + 5; }, 10000, 50));
    // The reload made a new document, so this asks a different page from the one resumed earlier.
    EXPECT_EQ(lvtest::EvaluateInMainFrame("String(document.hidden)"), "false");

    // Destroying the host takes the child surface with it. Messages are pumped before the page's
    // folder is removed, so the windows go first.
    DestroyWindow(host);
    lvtest::PumpMessages(300);
    lvtest::RemoveTree(lv::RunDirectory() + "\\weidong");
}

}  // namespace
