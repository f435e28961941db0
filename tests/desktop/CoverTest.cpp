// Standing aside while nobody can see the wallpaper: the cover watch against real
// windows of another program and the system's notifications, then both real engines on
// the host inside the desktop stand-in.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "APlayerCaller.h"
#include "BrowserProbe.h"
#include "DesktopShellFixture.h"
#include "HostUnderTest.h"
#include "PanelDriver.h"
#include "TestSupport.h"
#include "VideoClips.h"
#include "app/Application.h"
#include "app/StandAside.h"
#include "base/RunDirectory.h"
#include "desktop/CoverWatch.h"
#include "desktop/HostWindow.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"

namespace {

using namespace lvtest;

// {E00958C0-C213-4ACE-AC77-FECCED2EEEA5} and {6FE69556-704A-47A0-8F24-C28D936FDA47}.
constexpr GUID kPowerSavingStatus = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
// The steps below send 0 for off, 1 for on and 2 for dimmed; for the battery saver 1 is on and 0
// is off.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// A window of another program, from tests/desktop/CoverWindow.cpp.
class CoverWindow {
public:
    // Starts cover-window.exe in the given mode and waits up to 10 s for its window to show. A
    // window that never comes is not reported here: window() stays null, and the test has to check
    // that or the effect of the cover.
    explicit CoverWindow(const char* mode) {
        process_.emplace(StartProcess("\"" + lv::RunDirectory() + "\\cover-window.exe\" " + mode, lv::RunDirectory()));
        WaitUntil([&] { return (window_ = FindVisibleWindowOf(process_->id, [](HWND w) {
                                    return WindowClass(w) == "LvCoverWindow";
                                })) != nullptr; },
                  10000);
    }
    ~CoverWindow() { Close(); }
    HWND window() const { return window_; }
    // Asks the window to close and kills the process only if it still runs after 5 s. It returns
    // once the wait is over, so a test can start its clock right after it. A second call finds
    // process_ empty and does nothing, which lets a test close the window early and leave the rest
    // to the destructor.
    void Close() {
        if (!process_) return;
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (process_->Wait(5000) == STILL_ACTIVE) process_->Kill();
        process_.reset();
        window_ = nullptr;
    }

private:
    std::optional<Process> process_;
    HWND window_ = nullptr;
};

// Pumps until the watch says so; the time it took, or -1.
long WaitForStandAside(const std::function<bool()>& standsAside, bool wanted, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    if (!WaitUntil([&] { return standsAside() == wanted; }, timeoutMs, 10)) return -1;
    // The unsigned subtraction stays right when the tick count wraps past zero in between. The
    // result can be 0, so callers test for >= 0 and not for true.
    return static_cast<long>(GetTickCount() - start);
}

// The windows that hide the desktop now, for a failure message.
std::string CoveringWindows() {
    // GetMonitorInfoA needs the structure's size filled in first.
    MONITORINFO monitor{sizeof monitor};
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    std::string names = " work area " + std::to_string(work.right - work.left) + "x" +
                        std::to_string(work.bottom - work.top) + ":";
    // Goes through the top-level windows from the top of the Z order down.
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        RECT rect{};
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // Skips this process's own windows, hidden and minimised ones, and those that leave some
        // of the work area free.
        if (process == GetCurrentProcessId() || !IsWindowVisible(window) || IsIconic(window) ||
            !GetWindowRect(window, &rect) || !lv::RectHidesDesktop(rect, work))
            continue;
        names += " \"" + WindowClass(window) + "\" \"" + WindowText(window) + "\" of process " + std::to_string(process);
    }
    return names;
}

// Windows left by earlier tests may still be closing.
bool ScreenFree(const std::function<bool()>& standsAside) {
    return WaitForStandAside(standsAside, false, 10000) >= 0;
}

// Plays the system's part by sending the watch a power setting broadcast. The message is sent, not
// posted: the watch has dealt with it on return, so a test can read the reasons at once, and the
// structure on the stack lives long enough.
LRESULT SendPowerSetting(HWND watch, const GUID& setting, DWORD value) {
    struct {
        // This type ends in a one-byte Data array standing for a longer one; rest adds the room
        // for a DWORD.
        POWERBROADCAST_SETTING head;
        DWORD rest[1];
    } message{};
    message.head.PowerSetting = setting;
    message.head.DataLength = sizeof(DWORD);
    *reinterpret_cast<DWORD*>(message.head.Data) = value;
    return SendMessageA(watch, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&message));
}

// A window hides the desktop when it reaches every edge of the work area or goes beyond it. The
// work area here is 1280 x 760, so a window up to 1280 x 800 hides it, while a right edge at 1240
// or a top edge at 1 leaves some of it to see.
TEST(CoverWatch, OnlyAWindowThatLeavesNoDesktopHidesIt) {
    const RECT work{0, 0, 1280, 760};
    const struct {
        RECT window;
        bool hides;
        const char* what;
    } cases[] = {
        {{0, 0, 1280, 800}, true, "full-screen, over the taskbar too"},
        {{0, 0, 1280, 760}, true, "exactly the work area"},
        {{-8, -8, 1288, 768}, true, "maximised, with its borders off-screen"},
        {{0, 0, 1240, 800}, false, "a strip left on the right"},
        {{0, 1, 1280, 800}, false, "a line left at the top"},
        {{100, 100, 500, 400}, false, "an ordinary window"},
        {{0, 0, 0, 0}, false, "an empty rectangle"},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::RectHidesDesktop(c.window, work), c.hides) << c.what;
    // By its edges alone, an empty work area would lie inside this window; it must not count as
    // hidden.
    EXPECT_FALSE(lv::RectHidesDesktop(RECT{0, 0, 1280, 800}, RECT{}));
}

TEST(CoverWatch, BatterySaverALockedSessionAndTheDisplayOffEachStandAsideUntilAllAreOver) {
    lv::CoverWatch watch;
    std::vector<bool> changes;
    ASSERT_TRUE(watch.Start([&](bool standAside) { changes.push_back(standAside); }));
    // The steps below expect exact reasons, so they have to start with nothing over the desktop.
    ASSERT_TRUE(ScreenFree([&] { return watch.StandsAside(); })) << "covered by" << CoveringWindows();
    // Drops what was reported while the screen was getting free, so that only the steps are
    // counted.
    changes.clear();
    HWND window = watch.hwnd();

    const struct {
        const char* what;
        std::function<void()> send;
        // The full set of reasons expected after the step, not just the one it adds or removes.
        unsigned reasons;
    } steps[] = {
        {"on battery, no saver", [&] { SendMessageA(window, WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0); }, 0},
        {"saver on", [&] { SendPowerSetting(window, kPowerSavingStatus, 1); }, lv::kBatterySaver},
        {"locked", [&] { SendMessageA(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1); },
         lv::kBatterySaver | lv::kSessionLocked},
        {"saver off", [&] { SendPowerSetting(window, kPowerSavingStatus, 0); }, lv::kSessionLocked},
        {"display off", [&] { SendPowerSetting(window, kConsoleDisplayState, 0); },
         lv::kSessionLocked | lv::kDisplayOff},
        {"unlocked", [&] { SendMessageA(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1); }, lv::kDisplayOff},
        {"display dimmed", [&] { SendPowerSetting(window, kConsoleDisplayState, 2); }, 0},
        {"display off again", [&] { SendPowerSetting(window, kConsoleDisplayState, 0); }, lv::kDisplayOff},
        {"display on", [&] { SendPowerSetting(window, kConsoleDisplayState, 1); }, 0},
        {"another session's change", [&] { SendMessageA(window, WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, 1); }, 0},
    };
    for (const auto& step : steps) {
        step.send();
        EXPECT_EQ(watch.reasons(), step.reasons) << step.what;
    }
    // The callback tells only of going from no reason to some and back. The saver starts the first
    // spell, the lock and the display carry it on, and the dimmed display ends it; the display
    // going off and on makes the second. Steps that only swap reasons report nothing.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    // A broadcast without its setting, or too short, changes nothing.
    SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0);
    // The setting is one the watch acts on, but DataLength stays 0, so the length is all that
    // tells it to ignore the message.
    struct {
        POWERBROADCAST_SETTING head;
    } empty{};
    empty.head.PowerSetting = kPowerSavingStatus;
    SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&empty));
    EXPECT_EQ(watch.reasons(), 0u);
}

TEST(CoverWatch, AFullScreenOrMaximisedWindowOfAnotherProgramStandsAsideAStripOfDesktopDoesNot) {
    lv::CoverWatch watch;
    // Without a callback; this test only polls StandsAside.
    ASSERT_TRUE(watch.Start(nullptr));
    auto aside = [&] { return watch.StandsAside(); };
    ASSERT_TRUE(ScreenFree(aside)) << "covered by" << CoveringWindows();
    for (const char* mode : {"full", "maximised"}) {
        CoverWindow cover(mode);
        ASSERT_NE(cover.window(), nullptr) << mode;
        long covered = WaitForStandAside(aside, true);
        EXPECT_GE(covered, 0) << mode << " does not stand aside";
        // A minimised window still exists and is still the other program's, so the watch has to
        // look at its state and not only at whether it is there.
        ShowWindow(cover.window(), SW_MINIMIZE);
        EXPECT_GE(WaitForStandAside(aside, false), 0) << mode << " minimised still stands aside";
        ShowWindow(cover.window(), SW_RESTORE);
        EXPECT_GE(WaitForStandAside(aside, true), 0) << mode << " restored does not stand aside";
        // Closed by hand to time the uncovering; the destructor then has nothing left to do.
        cover.Close();
        long uncovered = WaitForStandAside(aside, false);
        EXPECT_GE(uncovered, 0) << mode << " closed still stands aside";
        // The times depend on how the watch noticed: by window event hooks, or by its check every
        // 500 ms where the hooks do not fire.
        std::printf("%s window: stood aside after %ld ms, went on %ld ms after it closed (%s)\n", mode, covered,
                    uncovered, watch.hooksFire() ? "window event hooks" : "500 ms check");
    }
    CoverWindow strip("strip");
    ASSERT_NE(strip.window(), nullptr);
    // Long enough for about three of the 500 ms checks, so a wrong answer would have shown by now.
    PumpMessages(1500);
    EXPECT_FALSE(watch.StandsAside()) << "a strip of desktop shows";
}

// Both engines on the real host inside the stand-in, as the program runs them.
class StandAside : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // With a full path and this flag, the DLLs it depends on are looked for in its own
        // directory first.
        ASSERT_NE(LoadLibraryExA((DistDirectory() + "\\APlayerCaller.dll").c_str(), nullptr,
                                 LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
        shell_ = new DesktopShell("classic");
        app_ = new lv::Application;
        lv::InitBrowserRuntime();
        host_ = new HostUnderTest(app_->host());
        app_->standAside().Start();
        ASSERT_TRUE(ScreenFree(StandsAside)) << "covered by" << CoveringWindows();
    }
    static void TearDownTestSuite() {
        // The watch stops first, so no change of cover reaches a player or a page that is being
        // taken down. The application goes last, since the host was made from its host object.
        app_->standAside().Stop();
        app_->videoPlayer().Destroy();
        delete host_;
        delete shell_;
        delete app_;
        PumpMessages(300);
        // Removes the page that the web test writes.
        RemoveTree(lv::RunDirectory() + "\\weidong");
    }
    static lv::VideoPlayer& player() { return app_->videoPlayer(); }
    static int PositionAfter(DWORD ms) {
        // Pumping instead of sleeping keeps this thread's windows served while the time passes.
        PumpMessages(ms);
        return player().GetPosition();
    }
    // The clips are short and loop, so the position may also have gone back.
    static bool Advancing() {
        const int before = player().GetPosition();
        return PositionAfter(600) != before;
    }
    static bool Still() {
        // The first 200 ms let a pause that was just asked for take effect. Only then is the
        // position taken that must hold for another 1.2 s.
        const int before = PositionAfter(200);
        return PositionAfter(1200) == before;
    }
    static bool StandsAside() { return app_->standAside().StandsAside(); }
    static long WaitAside(bool wanted) { return WaitForStandAside(StandsAside, wanted); }

    static lv::Application* app_;
    static DesktopShell* shell_;
    static HostUnderTest* host_;
};
lv::Application* StandAside::app_ = nullptr;
DesktopShell* StandAside::shell_ = nullptr;
HostUnderTest* StandAside::host_ = nullptr;

// Takes one looping clip through covers, a strip window, the user's own pause and a power setting.
// The player's state and its position are both checked, since a state of paused alone does not
// prove that the picture stands still.
TEST_F(StandAside, ACoveredVideoHoldsItsFrameAndPlaysOnUnlessTheUserPausedIt) {
    ASSERT_NE(player().Open(Clip("bars-h264.mp4")), 0);
    ASSERT_TRUE(WaitUntil([] { return player().GetState() == APLAYER_STATE_PLAYING; }, 15000));
    ASSERT_TRUE(Advancing());

    {
        CoverWindow cover("full");
        ASSERT_GE(WaitAside(true), 0);
        // Read without waiting: the player must be paused as soon as the watch says that the
        // desktop is hidden.
        EXPECT_EQ(player().GetState(), APLAYER_STATE_PAUSED);
        EXPECT_TRUE(Still()) << "the video plays on under a full-screen window";
    }
    // The cover's destructor has waited for its process, so the time is counted from when the
    // window is gone.
    const DWORD closed = GetTickCount();
    ASSERT_GE(WaitAside(false), 0);
    // The player gets back to playing a little after the watch changes, hence a wait of its own.
    EXPECT_TRUE(WaitUntil([] { return player().GetState() == APLAYER_STATE_PLAYING; }, 3000, 10));
    std::printf("the video plays again %lu ms after the cover closed\n", GetTickCount() - closed);
    EXPECT_TRUE(Advancing()) << "the video does not go on once uncovered";

    {
        CoverWindow strip("strip");
        // Time for two of the watch's checks, so that a wrong pause would have come by now.
        PumpMessages(1000);
        EXPECT_FALSE(StandsAside());
        EXPECT_TRUE(Advancing()) << "a window that leaves desktop showing paused the video";
    }

    // The user's pause outlasts a cover; a play asked for while covered waits for the desktop.
    player().Pause();
    ASSERT_TRUE(WaitUntil([] { return player().GetState() == APLAYER_STATE_PAUSED; }, 3000));
    {
        CoverWindow cover("full");
        ASSERT_GE(WaitAside(true), 0);
    }
    ASSERT_GE(WaitAside(false), 0);
    // Gives a wrong resume the time to happen before the state is checked.
    PumpMessages(500);
    EXPECT_EQ(player().GetState(), APLAYER_STATE_PAUSED);
    EXPECT_TRUE(Still()) << "the user's pause did not survive the cover";
    {
        CoverWindow cover("full");
        ASSERT_GE(WaitAside(true), 0);
        // The request must be kept but not carried out: the position stands still until the cover
        // goes, and then the video plays without another call.
        player().Play();
        EXPECT_TRUE(Still()) << "played while covered";
    }
    ASSERT_GE(WaitAside(false), 0);
    EXPECT_TRUE(WaitUntil([] { return player().GetState() == APLAYER_STATE_PLAYING; }, 3000, 10));
    EXPECT_TRUE(Advancing());

    // Standing aside for another reason keeps the paused frame on the desktop.
    HWND watch = FindWindowA(lv::CoverWatch::kClassName, nullptr);
    ASSERT_NE(watch, nullptr);
    // No window lies over the wallpaper this time, so the paused frame can be read off the screen.
    SendPowerSetting(watch, kPowerSavingStatus, 1);
    EXPECT_TRUE(Still());
    RECT host{};
    GetWindowRect(lvtest::CurrentHost().window(), &host);
    const POINT middle{(host.left + host.right) / 2, (host.top + host.bottom) / 2};
    EXPECT_FALSE(ColourNear(ScreenPixel(middle.x, middle.y), RGB(0, 0, 0), 8)) << "the paused video is black";
    SaveScreenshot("stand-aside-video");
    SendPowerSetting(watch, kPowerSavingStatus, 0);
    EXPECT_TRUE(Advancing());
    // Leaves no video open for the next test.
    player().Close();
}

bool FramesArrive(HWND browser) {
    const int before = BrowserFramesReceived(browser);
    // Asks for more than five new frames, so that one or two still on their way do not pass for a
    // running page.
    return WaitUntil([&] { return BrowserFramesReceived(browser) > before + 5; }, 8000, 20);
}

// Frames already on their way may arrive in the first 500 ms and are not counted. After that one
// late frame in 1.5 s is allowed; a running animation would bring far more.
bool NoFramesArrive(HWND browser) {
    PumpMessages(500);
    const int before = BrowserFramesReceived(browser);
    PumpMessages(1500);
    return BrowserFramesReceived(browser) - before <= 1;
}

TEST_F(StandAside, ACoveredWebWallpaperGetsNoFramesUntilTheDesktopShows) {
    // The browser starts in the background, so its window may take a while to appear.
    ASSERT_TRUE(WaitUntil([] { return app_->webWallpaper().browserWindow() != nullptr; }, 30000, 50));
    const std::string folder = lv::RunDirectory() + "\\weidong\\Moving";
    MakeDirectories(folder);
    // The endless animation makes the page draw all the time. On a still page no frames would
    // arrive anyway, and the covered case would pass without proving anything. The plain
    // background is the colour looked for on the screen further down.
    ASSERT_TRUE(WriteFileBytes(folder + "\\index.html",
                               "<!DOCTYPE html><style>@keyframes spin{to{transform:rotate(360deg)}}</style>"
                               "<body style=\"margin:0;height:100vh;background:rgb(40,170,200)\">"
                               "<div style=\"position:absolute;left:50%;bottom:60px;width:40px;height:40px;"
                               "background:#fff;animation:spin 1s linear infinite\"></div>"));
    // Once hidden, the video surface cannot lie over the page when the pixel is read.
    ShowWindow(lvtest::CurrentHost().VideoSurface(), SW_HIDE);
    app_->webWallpaper().Load("Moving");
    const HWND browser = app_->webWallpaper().browserWindow();
    ASSERT_TRUE(FramesArrive(browser));

    {
        CoverWindow cover("full");
        ASSERT_GE(WaitAside(true), 0);
        EXPECT_TRUE(NoFramesArrive(browser)) << "browser frames arrive under a full-screen window";
    }
    ASSERT_GE(WaitAside(false), 0);
    EXPECT_TRUE(FramesArrive(browser)) << "no frames once uncovered";
    {
        CoverWindow strip("strip");
        PumpMessages(1000);
        EXPECT_FALSE(StandsAside());
        EXPECT_TRUE(FramesArrive(browser)) << "a window that leaves desktop showing stopped the page";
    }

    HWND watch = FindWindowA(lv::CoverWatch::kClassName, nullptr);
    ASSERT_NE(watch, nullptr);
    // A locked session stops the page without a window over it, so its last frame can be checked
    // on the screen.
    SendMessageA(watch, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1);
    EXPECT_TRUE(NoFramesArrive(browser));
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // This point near the right edge, at half height, is far from the turning square at the bottom
    // centre, so it shows the background in whatever frame the page stopped.
    EXPECT_TRUE(ColourNear(ScreenPixel(width - 40, height / 2), RGB(40, 170, 200), 16))
        << "the paused page's last frame is gone";
    SaveScreenshot("stand-aside-web");
    SendMessageA(watch, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
    EXPECT_TRUE(FramesArrive(browser));
}

// The program itself, with a rotation minute of 1.5 s: the timer runs on while covered
// but opens nothing; once the desktop shows, the next video comes at once.
TEST(CoveredRotation, OpensNoVideoWhileCoveredAndMovesOnOnceTheDesktopShows) {
    RunningPanel program(false, true);
    for (const char* clip : {"red.mp4", "green.mp4", "blue.mp4"}) program.AddClip(clip);  // 1 blue, 2 green, 3 red
    // Turns on the automatic change with an interval of one minute, which lasts kQuickMinuteMs in
    // this run.
    program.WriteSettings({{"自动更换壁纸", "1"}, {"更换间隔", "1"}});
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    const auto selection = [&] { return panel.Selection("超级列表框1"); };
    // Selection 0 means that no row is chosen yet; the first change may take up to four intervals.
    ASSERT_TRUE(WaitUntil([&] { return selection() != 0; }, kQuickMinuteMs * 4)) << "the rotation does not run";

    int held = 0;
    {
        CoverWindow cover("full");
        ASSERT_NE(cover.window(), nullptr);
        // The program's watch notices within its 500 ms check; a tick may come before.
        PumpMessages(1000);
        // Taken only now, so that a change made before the watch noticed the cover is not counted
        // as a move.
        held = selection();
        // Sampled: three ticks of three videos would come back to the same one.
        int moves = 0;
        // 90 samples over three intervals: with an interval of 1500 ms that is one every 50 ms, so
        // no change can slip through between two of them.
        for (int seen = held, i = 0; i < 90; ++i) {
            PumpMessages(kQuickMinuteMs * 3 / 90);
            if (selection() != seen) ++moves, seen = selection();
        }
        EXPECT_EQ(moves, 0) << "the rotation opened videos nobody could see";
    }
    const DWORD closed = GetTickCount();
    EXPECT_TRUE(WaitUntil([&] { return selection() != held; }, 1500, 10)) << "no next video once uncovered";
    std::printf("the next video came %lu ms after the cover closed\n", GetTickCount() - closed);
    // In the order of the list, whose rows count from 1: row 1 is blue, so it is colours[0].
    const COLORREF colours[] = {RGB(0, 0, 0xE0), RGB(0, 0xE0, 0), RGB(0xE0, 0, 0)};
    const int shown = selection();
    // A selection of 0 would read before the start of colours.
    ASSERT_GE(shown, 1);
    // The wide tolerance leaves room for the shift in colour that video coding brings.
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(WallpaperPixel(), colours[shown - 1], 40); }, 10000))
        << "the video that came is not on the desktop";
    // And the rotation goes on as before.
    EXPECT_TRUE(WaitUntil([&] { return selection() != shown; }, kQuickMinuteMs * 3));
    EXPECT_TRUE(program.Close());
}

}  // namespace
