/*
 * Checks where the host window ends up in the shell's window tree, which windows are hidden on the
 * way, how long the embedding may take and in which order the engine steps run. Nearly every case
 * starts a DesktopShell in a named layout first and loads the host or a plain window second,
 * because the embedding looks for a Progman that already exists. The engine steps are plain
 * functions without a context argument, so they report through the global g_log, which a test has
 * to reset before it loads the host.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DesktopShellFixture.h"
#include "HostUnderTest.h"
#include "desktop/DesktopEmbedding.h"

namespace {

using namespace lvtest;

struct LayoutCase {
    const char* layout;
    int emptyWorkers;          // top-level shell windows holding no icon view
    bool emptyWorkersHidden;   // the embedding hides exactly those
    bool iconViewUnderProgman; // the shell keeps the icon view as Progman's child
};

// The counts cover top-level windows only. "two-workers" expects two windows without an icon view,
// both hidden; "worker-last" expects one that stays visible; "24h2" expects none, because its
// WorkerW is a child of Progman and is not met when top-level windows are listed.
const LayoutCase kLayouts[] = {
    {"classic", 1, true, false},
    {"two-workers", 2, true, false},
    {"worker-then-progman", 1, false, false},
    {"worker-last", 1, false, false},
    {"lowercase-class", 1, false, false},
    {"suffixed-class", 1, false, false},
    {"grandchild", 1, false, false},
    {"24h2", 0, false, true},
};

// GoogleTest registers the parameterised cases under the prefixed suite name Layouts/Embedding, so
// the plain TEST(Embedding, ...) cases can use the same name without a fixture clash.
class Embedding : public testing::TestWithParam<LayoutCase> {};

TEST_P(Embedding, HostBecomesChildOfProgmanAndOnlyTheWorkerBehindTheIconsIsHidden) {
    const LayoutCase& c = GetParam();
    DesktopShell shell(c.layout);
    ASSERT_TRUE(shell.started());
    // Whatever is in this snapshot must still be visible at the end. A worker that the embedding
    // hides therefore passes only if it was not visible yet at this point.
    std::vector<HWND> visibleBefore = VisibleTopLevelWindows();

    HostUnderTest loaded;
    HWND host = loaded.host();
    ASSERT_NE(host, nullptr);
    // Without this pause the checks could read a window state that the shell's thread has not
    // applied yet.
    SettleShell(shell.progman());

    EXPECT_EQ(GetAncestor(host, GA_PARENT), shell.progman());
    // Parent and owner are separate relations here: Progman is the parent while the panel must
    // remain the owner.
    EXPECT_EQ(GetWindow(host, GW_OWNER), loaded.owner()) << "the panel no longer owns the host";
    EXPECT_TRUE(IsWindowVisible(host));
    HWND iconView = FindWindowExA(shell.progman(), nullptr, "SHELLDLL_DefView", nullptr);
    EXPECT_EQ(iconView != nullptr, c.iconViewUnderProgman);

    int emptyWorkers = 0;
    for (HWND window : TopLevelWindowsOf(shell.process().id)) {
        if (WindowClass(window) == "IME") continue;  // every GUI process has one
        if (window == shell.progman()) {
            EXPECT_TRUE(IsWindowVisible(window)) << "Progman was hidden";
            continue;
        }
        // The search goes through all depths, so a window whose icon view is not a direct child
        // still counts as holding the icons.
        bool empty = !HasDescendantOfClass(window, "SHELLDLL_DefView");
        emptyWorkers += empty;
        bool expectVisible = !(empty && c.emptyWorkersHidden);
        if (expectVisible) {
            EXPECT_TRUE(IsWindowVisible(window)) << WindowClass(window) << (empty ? " (empty)" : " (icons)") << " was hidden";
        } else {
            // Hiding may reach the shell's thread late, so this polls for up to three seconds
            // instead of looking once.
            EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 3000))
                << "the worker behind the icons is still shown";
        }
    }
    // Guards the test itself: with a wrong number of empty workers the visibility checks above
    // would have judged a different layout.
    EXPECT_EQ(emptyWorkers, c.emptyWorkers) << "the stand-in did not build its layout";

    for (HWND window : visibleBefore) {
        // Windows that have been destroyed since the snapshot are left out, since a dead handle
        // would also report as not visible.
        if (window != host && IsWindow(window)) {
            EXPECT_TRUE(IsWindowVisible(window)) << WindowClass(window) << " was hidden";
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "two-workers"
// becomes "two_workers".
INSTANTIATE_TEST_SUITE_P(Layouts, Embedding, testing::ValuesIn(kLayouts), [](const auto& info) {
    std::string name = info.param.layout;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(Embedding, OnTheNewLayoutTheHostStaysDirectlyBelowTheIconView) {
    DesktopShell shell("24h2");
    ASSERT_TRUE(shell.started());
    HostUnderTest loaded;  // includes the second re-parenting
    HWND host = loaded.host();
    HWND iconView = FindWindowExA(shell.progman(), nullptr, "SHELLDLL_DefView", nullptr);
    HWND childWorker = FindWindowExA(shell.progman(), nullptr, "WorkerW", nullptr);
    ASSERT_NE(iconView, nullptr);
    ASSERT_NE(childWorker, nullptr);

    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one just below, so these three lines
    // pin the order icon view, host, worker from top to bottom.
    EXPECT_EQ(GetWindow(shell.progman(), GW_CHILD), iconView) << "something covers the icons";
    EXPECT_EQ(GetWindow(iconView, GW_HWNDNEXT), host);
    EXPECT_EQ(GetWindow(host, GW_HWNDNEXT), childWorker);

    // Repeating the re-parenting keeps the place.
    lv::ReparentBehindDesktopIcons(host, shell.progman());
    EXPECT_EQ(GetWindow(shell.progman(), GW_CHILD), iconView);
    EXPECT_EQ(GetWindow(iconView, GW_HWNDNEXT), host);
}

// A top-level host would cover every window (its owner, the panel, included): it stays
// hidden until it has a place behind the icons.
TEST(Embedding, WithoutProgmanTheHostStaysTopLevelAndHiddenAndNothingElseIsHidden) {
    // A Progman left over from an earlier case would give the host a parent and make this case
    // meaningless.
    ASSERT_EQ(FindWindowExA(nullptr, nullptr, "Progman", nullptr), nullptr) << "a shell is still running";
    std::vector<HWND> visibleBefore = VisibleTopLevelWindows();
    HostUnderTest loaded;
    ASSERT_NE(loaded.host(), nullptr);
    // For a top-level window GA_PARENT is the desktop window, not null.
    EXPECT_EQ(GetAncestor(loaded.host(), GA_PARENT), GetDesktopWindow());
    EXPECT_FALSE(IsWindowVisible(loaded.host()));
    PumpMessages(300);
    for (HWND window : visibleBefore) {
        if (IsWindow(window)) {
            EXPECT_TRUE(IsWindowVisible(window)) << WindowClass(window) << " was hidden";
        }
    }
}

TEST(Embedding, AShellThatDoesNotAnswerDelaysTheEmbeddingByOneSecondOnly) {
    DesktopShell shell("silent");
    ASSERT_TRUE(shell.started());
    HWND window = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    DWORD start = GetTickCount();
    HWND progman = lv::EmbedBehindDesktopIcons(window);
    DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(progman, shell.progman());
    EXPECT_EQ(GetAncestor(window, GA_PARENT), shell.progman());
    // The lower bound proves that the silent shell was really waited for, with 50 ms of slack for
    // the coarse steps of GetTickCount; the upper one rules out a second timeout of the same
    // length.
    EXPECT_GE(elapsed, 950u);
    EXPECT_LE(elapsed, 1500u);
    // A window inside a hung shell cannot be destroyed before the shell lets go.
    DWORD quitStart = GetTickCount();
    EXPECT_TRUE(shell.Quit());
    if (IsWindow(window)) DestroyWindow(window);
    EXPECT_LT(GetTickCount() - quitStart, 5000u);
}

TEST(Embedding, AnAnsweringShellIsNotWaitedFor) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    HWND window = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    DWORD start = GetTickCount();
    lv::EmbedBehindDesktopIcons(window);
    // The limit lies below the one-second timeout, so a run that sat the timeout out would fail.
    EXPECT_LT(GetTickCount() - start, 700u);
    DestroyWindow(window);
}

// The creation handler's order: browser before the embedding, video engine after it.
struct EngineStepLog {
    // The counter is raised before it is stored, so the first step gets 1 and 0 means a step never
    // ran. The video origin starts at -1, -1 because the expected 0, 0 would otherwise also pass
    // without a call.
    int calls = 0;
    int browserCall = 0, videoCall = 0;
    HWND browserSurface = nullptr, videoSurface = nullptr;
    HWND parentAtBrowser = nullptr, parentAtVideo = nullptr;
    SIZE browserSize{}, videoSize{};
    POINT videoOrigin{-1, -1};
} g_log;

void RecordBrowser(HWND surface, int width, int height) {
    g_log.browserCall = ++g_log.calls;
    g_log.browserSurface = surface;
    // This runs while the HostUnderTest constructor is still loading the host, so the test's own
    // variable is not usable yet and CurrentHost() takes its place.
    g_log.parentAtBrowser = GetAncestor(lvtest::CurrentHost().window(), GA_PARENT);
    g_log.browserSize = {width, height};
}

void RecordVideo(HWND surface, int x, int y, int width, int height) {
    g_log.videoCall = ++g_log.calls;
    g_log.videoSurface = surface;
    g_log.parentAtVideo = GetAncestor(lvtest::CurrentHost().window(), GA_PARENT);
    g_log.videoOrigin = {x, y};
    g_log.videoSize = {width, height};
}

TEST(HostWindow, CreatesTheBrowserBeforeTheEmbeddingAndTheVideoEngineAfterIt) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    g_log = {};
    HostUnderTest loaded({RecordBrowser, RecordVideo});
    const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    EXPECT_EQ(g_log.browserCall, 1);
    EXPECT_EQ(g_log.videoCall, 2);
    EXPECT_EQ(g_log.browserSurface, lvtest::CurrentHost().BrowserSurface());
    EXPECT_EQ(g_log.videoSurface, lvtest::CurrentHost().VideoSurface());
    // The two recorded parents show the embedding happening between the steps: still top-level for
    // the browser, already inside Progman for the video engine.
    EXPECT_EQ(g_log.parentAtBrowser, GetDesktopWindow());
    EXPECT_EQ(g_log.parentAtVideo, shell.progman());
    EXPECT_EQ(g_log.browserSize.cx, screen.cx);
    EXPECT_EQ(g_log.browserSize.cy, screen.cy);
    EXPECT_EQ(g_log.videoSize.cx, screen.cx);
    EXPECT_EQ(g_log.videoSize.cy, screen.cy);
    EXPECT_EQ(g_log.videoOrigin.x, 0);
    EXPECT_EQ(g_log.videoOrigin.y, 0);
}

TEST(HostWindow, HostAndBothSurfacesMeasureExactlyTheScreen) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    HostUnderTest loaded;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT host{};
    GetWindowRect(loaded.host(), &host);
    EXPECT_EQ(host.left, 0);
    EXPECT_EQ(host.top, 0);
    EXPECT_EQ(host.right, width);
    EXPECT_EQ(host.bottom, height);

    HWND surfaces[] = {lvtest::CurrentHost().BrowserSurface(), lvtest::CurrentHost().VideoSurface()};
    for (HWND surface : surfaces) {
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(GetParent(surface), loaded.host());
        RECT r{};
        GetWindowRect(surface, &r);
        // The two points are the rectangle's corners. Converted from screen to host client
        // coordinates, a surface that fills the host reads 0, 0 to width, height.
        MapWindowPoints(HWND_DESKTOP, loaded.host(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, width);
        EXPECT_EQ(r.bottom, height);
    }
    EXPECT_EQ(FindControl(loaded.host(), "外形框1"), lvtest::CurrentHost().BrowserSurface());
    EXPECT_EQ(FindControl(loaded.host(), "外形框2"), lvtest::CurrentHost().VideoSurface());
    EXPECT_EQ(GetWindow(loaded.host(), GW_CHILD), lvtest::CurrentHost().VideoSurface()) << "the video surface is not on top";
    // A caption or sizing frame would take space from the client area, and the surfaces could no
    // longer fill the screen.
    EXPECT_EQ(GetWindowLongA(loaded.host(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
}

}  // namespace
