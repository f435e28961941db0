// The desktop shell's process ends (a crash, or ended from Task Manager) and a new one
// starts, twenty times under one running program whose wallpaper is a playing video, a
// video the user paused or a web page in turn: each time the wallpaper is back behind the
// new desktop's icons and moving (or held on its frame), the notification icon is there
// and answers a click, and threads and handles of every kind come back to where they were.
// Also a shell that never announces itself, and one that ends in order.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DesktopShellFixture.h"
#include "PanelDriver.h"
#include "ProgramFixture.h"
#include "ShellProtocol.h"
#include "base/Handles.h"

namespace {

using namespace lvtest;

constexpr int kKills = 20;
constexpr DWORD kBackWithinMs = 3000;
// The page's first picture after a new browser start is the browser's to paint.
constexpr DWORD kPageBackWithinMs = 10000;

// On the wallpaper, right of the panel in either layout, away from the icons.
constexpr RECT kProbe{950, 300, 1250, 600};

std::vector<DWORD> ProbePixels() { return ScreenPixels(kProbe); }

bool AllBlack(const std::vector<DWORD>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](DWORD p) { return ChannelDifference(p, 0) <= 8; });
}

// Two looks at the wallpaper a moment apart differ.
bool Moving() {
    const std::vector<DWORD> before = ProbePixels();
    PumpMessages(250);
    const std::vector<DWORD> after = ProbePixels();
    return !AllBlack(after) && after != before;
}

// The wallpaper shows a picture that stays as it is.
bool HeldPicture() {
    const std::vector<DWORD> before = ProbePixels();
    if (AllBlack(before)) return false;
    PumpMessages(800);
    return ProbePixels() == before;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<std::pair<DWORD, size_t>*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->first) ++search->second;
    return TRUE;
}

BOOL CALLBACK CountTree(HWND window, LPARAM p) {
    CountWindow(window, p);
    EnumChildWindows(window, CountWindow, p);
    return TRUE;
}

struct Resources {
    DWORD threads = 0;
    std::map<int, DWORD> handlesByType;
    size_t windows = 0;
    size_t privateBytes = 0;
};

Resources Measure(DWORD processId) {
    Resources r;
    lv::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread{sizeof thread};
    for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread))
        if (thread.th32OwnerProcessID == processId) ++r.threads;
    for (const SystemHandle& e : SystemHandles())
        if (e.processId == processId) ++r.handlesByType[e.type];
    std::pair<DWORD, size_t> search{processId, 0};
    EnumWindows(CountTree, reinterpret_cast<LPARAM>(&search));
    r.windows = search.second;
    lv::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        // Wine fills in the commit charge but not PrivateUsage.
        r.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    }
    return r;
}

// Handle and thread counts move a little while the engines work (events, mostly): the
// most seen over two seconds stands for the state.
Resources SteadyMeasure(DWORD processId) {
    Resources most = Measure(processId);
    for (int i = 0; i < 8; ++i) {
        PumpMessages(250);
        const Resources now = Measure(processId);
        most.threads = std::max(most.threads, now.threads);
        for (const auto& [type, count] : now.handlesByType) most.handlesByType[type] = std::max(most.handlesByType[type], count);
        most.privateBytes = std::max(most.privateBytes, now.privateBytes);
    }
    return most;
}

std::string Describe(const Resources& r) {
    std::string text = std::to_string(r.threads) + " threads, " + std::to_string(r.windows) + " windows, " +
                       std::to_string(r.privateBytes / 1048576) + " MB private; handles by type:";
    static const std::map<int, std::string> names = HandleTypeNames();
    for (const auto& [type, count] : r.handlesByType) {
        auto name = names.find(type);
        text += " " + (name == names.end() ? "type " + std::to_string(type) : name->second) + " " + std::to_string(count);
    }
    return text;
}

// Events come and go while the engines work: a few more or less than the most seen over
// two seconds were seen without any kill at all.
constexpr DWORD kEventsComeAndGo = 3;

// No more threads and no more handles of any kind than before (events within their swing).
bool BackTo(const Resources& now, const Resources& before, int eventType) {
    if (now.threads > before.threads || now.windows != before.windows) return false;
    for (const auto& [type, count] : now.handlesByType) {
        auto was = before.handlesByType.find(type);
        const DWORD allowed = (was == before.handlesByType.end() ? 0 : was->second) +
                              (type == eventType ? kEventsComeAndGo : 0);
        if (count > allowed) return false;
    }
    return true;
}

bool IsAbove(HWND upper, HWND lower) {
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

// What a failing look at the desktop found: a screenshot of that name, the top-level
// windows in Wine's order, top first, the host's place and what the probe shows.
std::string DescribeDesktop(const std::string& shot, HWND host, HWND progman) {
    SaveScreenshot(shot);
    std::string text = "screenshot " + shot + "; top-level windows, top first:\n";
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        RECT r{};
        GetWindowRect(w, &r);
        char line[256];
        std::snprintf(line, sizeof line, "  %p pid %lu %s \"%s\" %s (%ld,%ld)-(%ld,%ld)%s\n", static_cast<void*>(w),
                      static_cast<unsigned long>(owner), WindowClass(w).c_str(), WindowText(w).c_str(),
                      IsWindowVisible(w) ? "visible" : "hidden", r.left, r.top, r.right, r.bottom,
                      w == progman ? " <- the new Progman" : "");
        text += line;
    }
    char line[256];
    std::snprintf(line, sizeof line, "host %p parent %p visible %d; probe centre 0x%06lx\n", static_cast<void*>(host),
                  static_cast<void*>(host ? GetAncestor(host, GA_PARENT) : nullptr), host ? IsWindowVisible(host) : 0,
                  static_cast<unsigned long>(ScreenPixel((kProbe.left + kProbe.right) / 2, (kProbe.top + kProbe.bottom) / 2)));
    return text + line;
}

enum class Kind { kVideo, kPausedVideo, kWeb };
const char* NameOf(Kind kind) {
    switch (kind) {
    case Kind::kVideo: return "video";
    case Kind::kPausedVideo: return "paused video";
    case Kind::kWeb: return "web";
    }
    return "";
}

// One program for every case, started on the stand-in; the stand-in is replaced as the
// cases go.
class ShellProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        program_ = new RunningPanel(true);
        program_->AddClip("moving.mp4");
        // The whole page changes colour at every frame it draws.
        program_->AddWebWallpaper(
            "moving", "<!DOCTYPE html><body style='margin:0;height:100vh'><script>"
                      "let n=0;(function f(){n=(n+7)%360;"
                      "document.body.style.background='hsl('+n+',70%,50%)';requestAnimationFrame(f)})();"
                      "</script>");
        program_->WriteSettings({{"动态壁纸", "1"}, {"Catalog", program_->Dongtai() + "\\moving.mp4"}, {"音量", "30"}});
        ASSERT_TRUE(program_->Start());
        progman_ = program_->shell().progman();
        ASSERT_TRUE(WaitUntil(Moving, 20000)) << "the video does not play";
    }
    static void TearDownTestSuite() {
        delete program_;
        shell_.reset();
    }
    void SetUp() override {
        ASSERT_NE(program_->processId(), 0u);
        logStart_ = ReadFileBytes(program_->run() / "Lumivane.log").size();
    }
    // The program is one for all cases: a failing case shows what it noted meanwhile.
    void TearDown() override {
        if (!HasFailure()) return;
        const std::string log = ReadFileBytes(program_->run() / "Lumivane.log");
        std::printf("--- Lumivane.log since the case began ---\n%s--- end ---\n",
                    log.size() >= logStart_ ? log.c_str() + logStart_ : log.c_str());
    }
    size_t logStart_ = 0;

    static PanelDriver& panel() { return program_->panel(); }

    static const Process& CurrentShell() { return shell_ ? shell_->process() : program_->shell().process(); }

    // The shell's process ends: killed at once, or in order (its windows destroyed first).
    // A new stand-in starts, announcing itself or not.
    static void ReplaceShell(bool killed, bool announced) {
        if (killed) {
            TerminateProcess(CurrentShell().handle, 1);
            WaitForSingleObject(CurrentShell().handle, 10000);
        } else {
            SetNamedEvent(desktopshell::kQuitEventName);
            WaitUntil([] { return CurrentShell().Wait(0) != STILL_ACTIVE; }, 10000);
        }
        shell_ = std::make_unique<DesktopShell>(announced ? std::string("classic")
                                                          : std::string("classic ") + desktopshell::kQuietStartWord);
        progman_ = shell_->progman();
    }

    // The host inside the current desktop, with the wallpaper of that kind on it.
    static bool WallpaperBack(Kind kind) {
        HWND host = panel().Host();
        if (!host || GetAncestor(host, GA_PARENT) != progman_ || !IsWindowVisible(host)) return false;
        return kind == Kind::kPausedVideo ? HeldPicture() : Moving();
    }

    static void ShowWallpaper(Kind kind) {
        PanelDriver& p = panel();
        p.Focus();
        switch (kind) {
        case Kind::kVideo:
            p.Click("单选框EX1");
            p.DoubleClickItem("超级列表框1", 1);
            ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(p.VideoSurface()) && Moving(); }, 10000))
                << "the video does not play\n" << DescribeDesktop("shell-video-does-not-play", p.Host(), progman_);
            break;
        case Kind::kPausedVideo:
            ASSERT_EQ(p.Caption("按钮1"), "暂停");
            p.Click("按钮1");
            ASSERT_EQ(p.Caption("按钮1"), "播放");
            ASSERT_TRUE(WaitUntil(HeldPicture, 5000)) << "the pause does not hold the video";
            break;
        case Kind::kWeb:
            p.Click("单选框EX2");
            ASSERT_TRUE(WaitUntil([&] { return p.BrowserReported(); }, 30000));
            p.ClickItem("图标列表框EX1", 1);
            ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(p.VideoSurface()) && Moving(); }, kPageBackWithinMs))
                << "the page does not move";
            break;
        }
    }

    // The notification icon is there, in front of the new desktop, and a click on it
    // brings the hidden panel back.
    static void ExpectTrayIconAnswers(int kill) {
        HWND tray = WineTrayWindow();
        ASSERT_TRUE(tray && IsWindowVisible(tray)) << "kill " << kill << ": no notification icon";
        EXPECT_TRUE(WaitUntil([&] { return IsAbove(tray, progman_); }, 2000))
            << "kill " << kill << ": the new desktop covers the notification icon";
        // On screen too, not only in the window order: the tray's own white, right of the icon.
        // Counted, not required: without a window manager Wine leaves the X stacking of a
        // newly mapped window of another process as X made it, and the stand-in's raising
        // of the windows above it does not always reach the X server in time (seen in about
        // one run of three, on one kill). Input follows Wine's order, which is checked above
        // and by the click below.
        RECT client{};
        GetClientRect(tray, &client);
        POINT inside{client.right - 8, client.bottom / 2};
        ClientToScreen(tray, &inside);
        const bool trayShows =
            WaitUntil([&] { return ColourNear(ScreenPixel(inside.x, inside.y), RGB(255, 255, 255), 24); }, 2000);
        if (!trayShows) {
            ++trayHiddenOnScreen_;
            std::printf("kill %d: the notification window is behind the new desktop on screen; %s", kill,
                        DescribeDesktop("shell-killed-tray-hidden-" + std::to_string(kill), panel().Host(), progman_).c_str());
        }
        HWND window = panel().panel();
        SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 3000));
        ClickFirstTrayIcon(TrayClick::kLeft);
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }, 5000))
            << "kill " << kill << ": a click on the icon does not bring the panel back";
        panel().Focus();
    }

    static RunningPanel* program_;
    static std::unique_ptr<DesktopShell> shell_;
    static HWND progman_;
    static int trayHiddenOnScreen_;
};
int ShellProcess::trayHiddenOnScreen_ = 0;
RunningPanel* ShellProcess::program_ = nullptr;
std::unique_ptr<DesktopShell> ShellProcess::shell_;
HWND ShellProcess::progman_ = nullptr;

TEST_F(ShellProcess, TwentyKillsInARowEachBringTheWallpaperBackAndLeaveNothingOfTheOldOne) {
    const Kind kinds[] = {Kind::kVideo, Kind::kPausedVideo, Kind::kWeb};
    int eventType = -1;
    for (const auto& [type, name] : HandleTypeNames())
        if (name == "event") eventType = type;
    ASSERT_GE(eventType, 0);
    // Every way through the panel once, so that what it makes on first use is there
    // before the first measure.
    for (Kind kind : {Kind::kPausedVideo, Kind::kWeb, Kind::kVideo}) {
        ShowWallpaper(kind);
        if (HasFatalFailure()) return;
    }
    ExpectTrayIconAnswers(0);
    struct Figures {
        Resources before, after;
        int firstKill = 0, lastKill = 0;
        DWORD slowestMs = 0;
    };
    std::map<Kind, Figures> figures;
    Kind shown = Kind::kVideo;
    for (int kill = 1; kill <= kKills; ++kill) {
        // Two kills for each kind in turn: the second finds what the first one left.
        const Kind kind = kinds[((kill - 1) / 2) % 3];
        if (kind != shown) {
            ShowWallpaper(kind);
            if (HasFatalFailure()) return;
            shown = kind;
        }
        Figures& f = figures[kind];
        if (f.firstKill == 0) {
            f.before = SteadyMeasure(program_->processId());
            f.firstKill = kill;
        }
        const std::vector<DWORD> heldPicture = ProbePixels();
        const DWORD start = GetTickCount();
        ReplaceShell(true, true);
        ASSERT_NE(progman_, nullptr) << "kill " << kill << ": no new stand-in";
        const DWORD limit = kind == Kind::kWeb ? kPageBackWithinMs : kBackWithinMs;
        // Back at the first of the looks that found it: a look takes its time (two
        // pictures 250 ms apart, or 800 ms of the same picture for a paused video).
        DWORD backAt = 0;
        if (!WaitUntil([&] { backAt = GetTickCount(); return WallpaperBack(kind); }, limit, 10)) {
            FAIL() << "kill " << kill << ": no " << NameOf(kind) << " behind the new desktop\n"
                   << DescribeDesktop("shell-killed-no-wallpaper-" + std::to_string(kill), panel().Host(), progman_);
        }
        const DWORD took = backAt - start;
        f.slowestMs = std::max(f.slowestMs, took);
        EXPECT_LE(took, kBackWithinMs) << "kill " << kill << ": the " << NameOf(kind) << " took " << took << " ms";
        if (kind == Kind::kPausedVideo) {
            EXPECT_EQ(panel().Caption("按钮1"), "播放") << "kill " << kill;
            // The very frame: the same frame converted for the same window gives the same pixels.
            EXPECT_TRUE(ProbePixels() == heldPicture) << "kill " << kill << ": not the frame it was paused on";
        }
        // The icons of the new desktop stay in front of the wallpaper.
        const POINT icon{desktopshell::IconPicture(0).left + 4, desktopshell::IconPictureMiddle(0).y};
        EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(icon.x, icon.y), desktopshell::kPictureColour); }, 2000))
            << "kill " << kill << ": the icons are not in front";
        ExpectTrayIconAnswers(kill);
        EXPECT_TRUE(WaitUntil([&] { return IsAbove(panel().panel(), progman_); }, 2000)) << "kill " << kill;
        if (kill == 1) SaveScreenshot("shell-killed-video");
        f.lastKill = kill;
    }
    SaveScreenshot("shell-killed-web");
    std::printf("the notification window showed on screen after %d of %d kills\n", kKills - trayHiddenOnScreen_, kKills);
    for (Kind kind : kinds) {
        ShowWallpaper(kind);
        if (HasFatalFailure()) return;
        Figures& f = figures[kind];
        // The old engines' threads end as they let go; the browser process stays.
        const bool back = WaitUntil([&] {
            f.after = Measure(program_->processId());
            return BackTo(f.after, f.before, eventType);
        }, 10000, 250);
        std::printf("%s: slowest way back %lu ms\n  before kill %d: %s\n  after kill %d: %s\n", NameOf(kind),
                    static_cast<unsigned long>(f.slowestMs), f.firstKill, Describe(f.before).c_str(), kKills,
                    Describe(f.after).c_str());
        EXPECT_TRUE(back) << NameOf(kind) << ": threads or handles did not come back";
        EXPECT_LE(f.after.privateBytes, f.before.privateBytes + 24 * 1048576) << NameOf(kind) << ": private bytes grew";
    }
}

// No "TaskbarCreated" comes: the program still finds the new desktop by itself.
TEST_F(ShellProcess, AShellThatDoesNotAnnounceItselfIsFoundAllTheSame) {
    ShowWallpaper(Kind::kVideo);
    if (HasFatalFailure()) return;
    ReplaceShell(true, false);
    ASSERT_NE(progman_, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(WaitUntil([] { return WallpaperBack(Kind::kVideo); }, kBackWithinMs, 10))
        << "no video behind a desktop that did not announce itself";
    std::printf("found the quiet desktop after %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    SaveScreenshot("shell-quiet");
}

// The shell ends in order, destroying its windows (and the host inside them) first.
TEST_F(ShellProcess, AShellThatEndsInOrderGivesWayToTheNextOne) {
    for (Kind kind : {Kind::kWeb, Kind::kVideo}) {
        ShowWallpaper(kind);
        if (HasFatalFailure()) return;
        ReplaceShell(false, true);
        ASSERT_NE(progman_, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return WallpaperBack(kind); }, kind == Kind::kWeb ? kPageBackWithinMs : kBackWithinMs, 10))
            << "no " << NameOf(kind) << " behind the next desktop";
    }
}

}  // namespace
