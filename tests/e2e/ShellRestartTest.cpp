// The desktop shell restarts twenty times in a row under the real program, with a video
// and with a web page as the wallpaper: each time the wallpaper is back behind the new
// desktop's icons within three seconds, the icon is back, the panel answers and stays in
// front, and the program's handles, GDI and USER objects and private bytes stay flat.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DesktopShellFixture.h"
#include "PanelDriver.h"
#include "ProgramFixture.h"
#include "ShellProtocol.h"
#include "base/Handles.h"
#include "settings/Settings.h"

namespace {

using namespace lvtest;

constexpr int kRestarts = 20;
constexpr int kBaselineAfter = 3;  // the first restarts warm caches up
constexpr DWORD kBackWithinMs = 3000;
// On the wallpaper, away from the panel, the icons and Wine's notification window.
constexpr POINT kProbe{1000, 600};

struct Resources {
    DWORD handles = 0, gdi = 0, user = 0;
    std::map<int, DWORD> handlesByType;  // from the system's handle list
    size_t privateBytes = 0;
    size_t windows = 0;
};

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

// Wine answers GetProcessHandleCount for another process with 0; the system's handle
// list has them all, with their object types.
struct HandleEntry {
    USHORT processId, creator;
    UCHAR type, flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
};

std::vector<HandleEntry> SystemHandles() {
    struct Table {
        ULONG count;
        HandleEntry entries[1];
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation"));
    if (!query) return {};
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    for (ULONG size = 1 << 20; size <= (1u << 26); size *= 2) {
        std::vector<char> buffer(size);
        ULONG returned = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), size, &returned);
        if (status == kInfoLengthMismatch) continue;
        if (status != 0) return {};
        const auto* table = reinterpret_cast<const Table*>(buffer.data());
        return std::vector<HandleEntry>(table->entries, table->entries + table->count);
    }
    return {};
}

std::map<int, DWORD> HandlesOf(DWORD processId) {
    std::map<int, DWORD> byType;
    for (const HandleEntry& e : SystemHandles())
        if (e.processId == processId) ++byType[e.type];
    return byType;
}

// The type number of file handles (files, pipes), read off one of this process's own.
int FileHandleType() {
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    lv::UniqueFileHandle file(CreateFileA(own, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                          nullptr));
    for (const HandleEntry& e : SystemHandles())
        if (e.processId == GetCurrentProcessId() && e.handle == reinterpret_cast<ULONG_PTR>(file.get())) return e.type;
    return -1;
}

Resources Measure(HANDLE process, DWORD processId) {
    Resources r;
    GetProcessHandleCount(process, &r.handles);
    r.handlesByType = HandlesOf(processId);
    if (r.handles == 0)
        for (const auto& [type, count] : r.handlesByType) r.handles += count;
    r.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    r.user = GetGuiResources(process, GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        // Wine fills in the commit charge but not PrivateUsage.
        r.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    }
    std::pair<DWORD, size_t> search{processId, 0};
    EnumWindows(CountTree, reinterpret_cast<LPARAM>(&search));
    r.windows = search.second;
    return r;
}

void Print(const char* when, const Resources& r) {
    std::printf("%s: %lu handles, %lu GDI, %lu USER, %zu windows, %.1f MB private; handles by type:", when,
                static_cast<unsigned long>(r.handles), static_cast<unsigned long>(r.gdi),
                static_cast<unsigned long>(r.user), r.windows, r.privateBytes / 1048576.0);
    for (const auto& [type, count] : r.handlesByType) std::printf(" %d:%lu", type, static_cast<unsigned long>(count));
    std::printf("\n");
}

bool IsAbove(HWND upper, HWND lower) {
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

struct WallpaperCase {
    const char* name;
    bool video;
    COLORREF colour;
};

class ShellRestart : public ::testing::TestWithParam<WallpaperCase> {};

TEST_P(ShellRestart, TwentyRestartsInARowPutTheWallpaperBackEachTime) {
    const WallpaperCase c = GetParam();
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    ProgramFixture program;
    const std::string run = program.runDirectory().path();
    const std::string settings = run + "\\Settings.ini";
    if (c.video) {
        MakeDirectories(run + "\\dongtai");
        ASSERT_TRUE(CopyFileA((BuildDirectory() + "\\clips\\green.mp4").c_str(), (run + "\\dongtai\\green.mp4").c_str(),
                              FALSE));
        lv::WriteProfileStringAtomic(settings, "Catalog", "动态壁纸", "1");
        lv::WriteProfileStringAtomic(settings, "Catalog", "Catalog", (run + "\\dongtai\\green.mp4").c_str());
        lv::WriteProfileStringAtomic(settings, "Catalog", "音量", "30");
    } else {
        program.StageBrowser();
        MakeDirectories(run + "\\weidong\\green");
        WriteFileBytes(run + "\\weidong\\green\\index.html",
                       "<html><body style='margin:0;background:#20b040'></body></html>");
        lv::WriteProfileStringAtomic(settings, "Catalog", "动态壁纸", "0");
        lv::WriteProfileStringAtomic(settings, "Catalog", "Catalog", (run + "\\weidong\\green\\index.html").c_str());
    }
    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panel, nullptr);
    auto wallpaperShows = [&] { return ColourNear(ScreenPixel(kProbe.x, kProbe.y), c.colour, 40); };
    ASSERT_TRUE(WaitUntil(wallpaperShows, 30000, 100)) << "the wallpaper never showed";
    const std::string settingsBefore = ReadFileBytes(settings);

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, copy->id);
    ASSERT_NE(process, nullptr);
    Resources baseline, last;
    HWND progman = shell.progman();
    DWORD slowest = 0, slowestPicture = 0;
    for (int i = 1; i <= kRestarts; ++i) {
        const DWORD start = GetTickCount();
        ASSERT_TRUE(SetNamedEvent(desktopshell::kRestartEventName));
        HWND fresh = shell.WaitForNewProgman(progman, 10000);
        ASSERT_NE(fresh, nullptr) << "restart " << i << ": the stand-in did not come back";
        progman = fresh;
        auto rebuilt = [&] {
            HWND host = WindowOfProcessWithClass(copy->id, "Lumivane.HostWindow");
            if (!host || GetAncestor(host, GA_PARENT) != fresh || !IsWindowVisible(host)) return false;
            if (c.video) return wallpaperShows();
            HWND surface = FindControl(host, "外形框1");
            return surface && GetWindow(surface, GW_CHILD) != nullptr;  // the browser's view on it
        };
        const bool cameBack = WaitUntil(rebuilt, 10000, 20);
        const DWORD took = GetTickCount() - start;
        slowest = std::max(slowest, took);
        ASSERT_TRUE(cameBack) << "restart " << i << ": no wallpaper behind the new desktop";
        EXPECT_LE(took, kBackWithinMs) << "restart " << i << ": the wallpaper took " << took << " ms";
        // The page's first picture is the browser's to paint: under load it may take longer.
        ASSERT_TRUE(WaitUntil(wallpaperShows, 10000, 20)) << "restart " << i << ": the page never showed";
        slowestPicture = std::max(slowestPicture, GetTickCount() - start);
        EXPECT_TRUE(IsWindowVisible(WineTrayWindow())) << "restart " << i << ": no notification icon";
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutA(panel, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0)
            << "restart " << i << ": the panel does not answer";
        EXPECT_TRUE(WaitUntil([&] { return IsAbove(panel, fresh); }, 2000)) << "restart " << i << ": panel behind";
        // The icons of the new desktop stay in front of the wallpaper.
        const POINT icon{desktopshell::IconPicture(0).left + 4, desktopshell::IconPictureMiddle(0).y};
        EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(icon.x, icon.y), desktopshell::kPictureColour); }, 2000))
            << "restart " << i << ": the icons are not in front";
        PumpMessages(300);  // let the engines settle before measuring
        last = Measure(process, copy->id);
        if (i == kBaselineAfter) baseline = last;
    }
    std::printf("%s: slowest way back %lu ms, its picture on screen after %lu ms\n", c.name,
                static_cast<unsigned long>(slowest), static_cast<unsigned long>(slowestPicture));
    Print("after the warm-up restarts", baseline);
    Print("after the last restart", last);
    EXPECT_GT(baseline.handles, 0u);
    EXPECT_LE(last.handles, baseline.handles + 20);
    // Wine keeps one file handle for every Unix program started (the web case starts a
    // browser each time); every other kind of handle stays where it was.
    const int fileType = FileHandleType();
    ASSERT_GE(fileType, 0);
    for (const auto& [type, count] : last.handlesByType) {
        const DWORD allowed = type == fileType && !c.video ? kRestarts - kBaselineAfter : 2;
        EXPECT_LE(count, baseline.handlesByType[type] + allowed) << "handles of type " << type << " grew";
    }
    // Wine reports no GDI or USER counts for another process (0): the window count and the
    // private bytes stand for them there.
    EXPECT_LE(last.gdi, baseline.gdi + 10);
    EXPECT_LE(last.user, baseline.user + 10);
    EXPECT_GT(baseline.privateBytes, 0u);
    EXPECT_EQ(last.windows, baseline.windows);
    EXPECT_LE(last.privateBytes, baseline.privateBytes + 12 * 1048576) << "private bytes grew";
    EXPECT_EQ(ReadFileBytes(settings), settingsBefore) << "the settings changed";
    SaveScreenshot(std::string("shell-restart-") + c.name);
    CloseHandle(process);
}

// A moving picture changes between two looks at the wallpaper; a paused one does not.
bool WallpaperMoves() {
    const int x = GetSystemMetrics(SM_CXSCREEN) - 500, y = GetSystemMetrics(SM_CYSCREEN) - 400;
    const unsigned long long before = AreaChecksum(x, y, 300, 200);
    PumpMessages(700);
    return AreaChecksum(x, y, 300, 200) != before;
}

// The video the user paused comes back paused, its picture on the new desktop, and the
// pause button still offers to play it on.
TEST(ShellRestartPaused, APausedVideoComesBackPausedAndPlaysOnWhenAsked) {
    RunningPanel program;
    program.AddClip("moving.mp4");
    program.WriteSettings({{"动态壁纸", "1"}, {"Catalog", program.Dongtai() + "\\moving.mp4"}, {"音量", "30"}});
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    ASSERT_TRUE(WaitUntil(WallpaperMoves, 15000)) << "the moving clip does not play";
    const std::string playCaption = panel.Caption("按钮1");
    panel.Click("按钮1");
    panel.Idle();
    ASSERT_NE(panel.Caption("按钮1"), playCaption);
    ASSERT_TRUE(WaitUntil([] { return !WallpaperMoves(); }, 5000)) << "the pause did not hold the picture";
    for (int i = 1; i <= 2; ++i) {
        HWND old = FindWindowA("Progman", nullptr);
        ASSERT_TRUE(SetNamedEvent(desktopshell::kRestartEventName));
        HWND fresh = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (fresh = FindWindowA("Progman", nullptr)) && fresh != old; }, 10000));
        ASSERT_TRUE(WaitUntil([&] {
            HWND host = panel.Host();
            return host && GetAncestor(host, GA_PARENT) == fresh && IsWindowVisible(host) &&
                   !ColourNear(WallpaperPixel(), RGB(0, 0, 0), 8);
        }, kBackWithinMs)) << "restart " << i << ": no picture behind the new desktop";
        PumpMessages(500);
        EXPECT_FALSE(WallpaperMoves()) << "restart " << i << ": the paused video plays";
        EXPECT_NE(panel.Caption("按钮1"), playCaption) << "restart " << i;
    }
    panel.Click("按钮1");
    EXPECT_TRUE(WaitUntil(WallpaperMoves, 5000)) << "it does not play on when asked";
    SaveScreenshot("shell-restart-paused");
}

INSTANTIATE_TEST_SUITE_P(Wallpapers, ShellRestart,
                         ::testing::Values(WallpaperCase{"video", true, RGB(0, 192, 0)},
                                           WallpaperCase{"web", false, RGB(0x20, 0xb0, 0x40)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
