// Frames per second and CPU of the web wallpaper: an animated page at 1920x1080 (and
// 1280x720) at the default cap of 30 frames a second, beside the highest cap (60, as good
// as uncapped: the browser makes about 47 a second here); the program's process against
// the browser's processes (read from /proc).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/RunDirectory.h"
#include "web/BridgeFunctions.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"

namespace {

// Keeps the whole picture busy: two orbs moved by CSS and a canvas of 40 discs redrawn on each
// animation frame. Sizes follow the viewport, so the same page serves both resolutions. Setting
// the canvas width on every frame also clears it.
const char kAnimatedPage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; overflow: hidden; background: #101830; }
.orb { position: absolute; width: 22vw; height: 22vw; border-radius: 50%; filter: blur(2px);
       background: radial-gradient(circle at 30% 30%, #ffd27a, #ff5e62 60%, transparent 70%);
       animation: drift 6s ease-in-out infinite alternate; }
@keyframes drift { from { transform: translate(-10vw, 10vh) rotate(0deg); } to { transform: translate(80vw, 60vh) rotate(360deg); } }
canvas { position: absolute; inset: 0; }
</style></head><body><canvas id="c"></canvas>
<div class="orb"></div><div class="orb" style="animation-delay:-3s;animation-duration:8s"></div>
<script>
var c = document.getElementById('c'), g = c.getContext('2d');
function frame(t) {
  c.width = innerWidth; c.height = innerHeight;
  for (var i = 0; i < 40; ++i) {
    var x = (Math.sin(t / 900 + i) * 0.5 + 0.5) * c.width, y = (Math.cos(t / 1300 + i * 1.7) * 0.5 + 0.5) * c.height;
    g.fillStyle = 'hsl(' + ((t / 20 + i * 9) % 360) + ',80%,60%)';
    g.beginPath(); g.arc(x, y, 30 + 20 * Math.sin(t / 500 + i), 0, 6.283); g.fill();
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>)PAGE";

// Reads until nothing more comes instead of asking for the size, because files under /proc report
// a size of 0. A file that can't be opened, such as that of a process that has just ended, gives
// an empty string.
std::string ReadWhole(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) text.append(chunk, read);
    CloseHandle(file);
    return text;
}

struct ProcStat {
    int parent = 0;
    unsigned long long ticks = 0;  // user + system
};

// Splits one stat line into the parent and the CPU ticks. Returns false, leaving stat untouched,
// when the process is gone or the line is too short.
bool ReadStat(const std::string& pid, ProcStat& stat) {
    std::string text = ReadWhole("Z:\\proc\\" + pid + "\\stat");
    // The name stands in parentheses and may itself hold spaces or parentheses, so the split
    // starts after the last one: in "12 (a) b) S 1" the fields begin at S.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    // Fields after the name: state ppid ... utime(14) stime(15), counted from 1.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    // The last index used below is 12, so 13 fields are the minimum.
    if (fields.size() < 13) return false;
    // The list starts at field 3, the state, so field n is at index n - 3: the parent (4) at 1,
    // utime (14) at 11, stime (15) at 12.
    stat.parent = std::atoi(fields[1].c_str());
    stat.ticks = std::strtoull(fields[11].c_str(), nullptr, 10) + std::strtoull(fields[12].c_str(), nullptr, 10);
    return true;
}

// In /proc, names that begin with a digit are processes; the rest are system files. The list is a
// snapshot, and a process in it may end before it is read.
std::vector<std::string> ProcessIds() {
    std::vector<std::string> ids;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return ids;
    do {
        if (data.cFileName[0] >= '0' && data.cFileName[0] <= '9') ids.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return ids;
}

// CPU ticks of the browser started for this run directory and all its descendants.
unsigned long long BrowserTicks(const std::string& marker) {
    // One pass gathers every process with its parent and picks out those whose command line names
    // this run directory. The descendants are then found through the parent numbers.
    std::map<int, ProcStat> all;
    std::set<int> browser;
    for (const std::string& id : ProcessIds()) {
        ProcStat stat;
        if (!ReadStat(id, stat)) continue;
        int pid = std::atoi(id.c_str());
        all[pid] = stat;
        std::string cmdline = ReadWhole("Z:\\proc\\" + id + "\\cmdline");
        for (char& c : cmdline) if (c == '\0') c = ' ';
        // Both parts are needed: the switch alone would also match browsers started for other
        // directories, and the path alone could match other programs run from this one.
        if (cmdline.find("--user-data-dir=") != std::string::npos && cmdline.find(marker) != std::string::npos)
            browser.insert(pid);
    }
    bool grew = true;
    // Repeats until a pass adds nothing, as the map runs by process number and a child can have a
    // lower one than its parent. With browser 500, child 510 and grandchild 505, the first pass
    // meets 505 too early and adds only 510; the second adds 505.
    while (grew) {
        grew = false;
        for (auto& [pid, stat] : all)
            if (!browser.count(pid) && browser.count(stat.parent)) grew = browser.insert(pid).second || grew;
    }
    unsigned long long ticks = 0;
    for (int pid : browser) ticks += all[pid].ticks;
    return ticks;
}

// Under Wine /proc/self is not this program's process: find it by its file name.
unsigned long long OwnTicks() {
    // Searched for once and then kept, so later calls read a single stat file. A failed search
    // leaves it empty and the next call tries again.
    static std::string ownId;
    if (ownId.empty()) {
        for (const std::string& id : ProcessIds()) {
            std::string cmdline = ReadWhole("Z:\\proc\\" + id + "\\cmdline");
            // The text up to the first zero byte is the program's own path. Comparing its end
            // ignores the folder, and the size check before it keeps the start position from going
            // below zero.
            std::string program = cmdline.substr(0, cmdline.find('\0'));
            const std::string name = "bench_web_browser.exe";
            if (program.size() >= name.size() && program.compare(program.size() - name.size(), name.size(), name) == 0) {
                ownId = id;
                break;
            }
        }
    }
    ProcStat stat;
    return !ownId.empty() && ReadStat(ownId, stat) ? stat.ticks : 0;
}

// Empties the message queue, then sleeps 5 ms, so waiting costs little of the CPU that is being
// measured. The browser's windows depend on these messages, which is why every wait goes through
// here.
void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(5);
    }
}

using FrameStatistics = int(__stdcall*)(uint32_t, int*, int*);

// One row of the table: brings up a new browser at the given size, lets it warm up, and takes
// frame counts and CPU ticks at both ends of a ten-second stretch. The window class must be
// registered and the runtime initialised beforehand.
void Measure(lv::WallpaperBrowsers& web, int width, int height, const char* marker, int cap) {
    // Topmost, so that no other ordinary window covers the page during the measurement.
    HWND host = CreateWindowExA(WS_EX_TOPMOST, "LvBench", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, nullptr, nullptr);
    HWND surface = CreateWindowExA(0, "LvBench", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, host, nullptr, nullptr, nullptr);
    // All rows share one WallpaperBrowsers, so the window of the previous row may still be
    // reported. A handle that differs from this one is the sign that the new browser has arrived.
    HWND before = web.browserWindow();
    web.CreateBrowser(surface, width, height);
    // Up to 600 waits of 50 ms, so 30 seconds before giving up.
    for (int i = 0; i < 600 && web.browserWindow() == before; ++i) Pump(50);
    if (web.browserWindow() == before) {
        std::printf("%dx%d: the browser was never reported\n", width, height);
        return;
    }
    lv::bridge::lvbSetFrameRate(cap);
    web.Load("Animated");
    Pump(4000);  // load and warm up

    // GetModuleHandleA only finds a DLL that is already loaded, so this has to come after the
    // browser is up.
    auto statistics = reinterpret_cast<FrameStatistics>(
        GetProcAddress(GetModuleHandleA("libtransfer.dll"), "elibGetFrameStatistics"));
    lv::BrowserObject browser = lv::GetBrowserObject(web.browserWindow());
    // The counters are read twice and subtracted, which keeps the frames of the warm-up out of the
    // result.
    int received0 = 0, shown0 = 0, received1 = 0, shown1 = 0;
    statistics(browser.reference(), &received0, &shown0);
    unsigned long long own0 = OwnTicks(), browser0 = BrowserTicks(marker);
    DWORD start = GetTickCount();
    Pump(10000);
    // The time that really passed, as the pump can overrun its 10 seconds; all rates are divided
    // by this.
    double seconds = (GetTickCount() - start) / 1000.0;
    statistics(browser.reference(), &received1, &shown1);
    unsigned long long own1 = OwnTicks(), browser1 = BrowserTicks(marker);

    const double ticksPerSecond = 100.0;
    // Ticks to seconds, then to a share of one core: 150 ticks over 10 s are 1.5 s of CPU, or 15
    // %. The browser's figure adds up several processes, so it can exceed 100 %.
    double ownCpu = (own1 - own0) / ticksPerSecond / seconds * 100;
    double browserCpu = (browser1 - browser0) / ticksPerSecond / seconds * 100;
    // The two ratios print 0 when no frame was received or the browser used no measurable CPU,
    // instead of dividing by zero.
    std::printf("%4dx%-4d cap %2d  frames shown %5.1f/s of %5.1f/s received (%.0f %%)   CPU: program %5.1f %%, browser "
                "%5.1f %% of one core   program/browser %.2f\n",
                width, height, cap, (shown1 - shown0) / seconds, (received1 - received0) / seconds,
                received1 > received0 ? 100.0 * (shown1 - shown0) / (received1 - received0) : 0.0, ownCpu, browserCpu,
                browserCpu > 0 ? ownCpu / browserCpu : 0.0);
    std::fflush(stdout);
    DestroyWindow(host);
    // Lets the messages left by the closed window run before the next row starts.
    Pump(500);
}

}  // namespace

int main() {
    const std::string weidong = lv::RunDirectory() + "\\weidong";
    CreateDirectoryA(weidong.c_str(), nullptr);
    // The folder name is what Measure passes to Load, so the two must agree. CreateDirectoryA
    // makes one level at a time, hence the parent first.
    CreateDirectoryA((weidong + "\\Animated").c_str(), nullptr);
    HANDLE page = CreateFileA((weidong + "\\Animated\\index.html").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // One byte less than the array, to leave the terminating zero out of the page.
    WriteFile(page, kAnimatedPage, sizeof kAnimatedPage - 1, &written, nullptr);
    CloseHandle(page);

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "LvBench";
    // Needed before the first Measure, which creates both of its windows from this class.
    RegisterClassA(&wc);

    lv::InitBrowserRuntime();
    // Kept to the process's end, as the program keeps its own: the bridge holds its events.
    auto& web = *new lv::WallpaperBrowsers;
    // The browser of this run directory: its user-data folder lies under it.
    char unixRun[MAX_PATH * 3] = {};
    // Only Wine exports this function, so the pointer is null elsewhere. The Unix form of the path
    // is needed because that is how it appears in the command lines under /proc.
    auto toUnix = reinterpret_cast<char*(__cdecl*)(const wchar_t*)>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    std::wstring runWide(lv::RunDirectory().begin(), lv::RunDirectory().end());
    if (toUnix) {
        char* path = toUnix(runWide.c_str());
        if (path) {
            lstrcpynA(unixRun, path, sizeof unixRun);
            // Wine allocates the returned path on the process heap and leaves it to the caller to
            // free; the copy in unixRun is what lives on.
            HeapFree(GetProcessHeap(), 0, path);
        }
    }
    std::printf("web wallpaper, animated page (CSS animation + canvas), screencast JPEG decoded with libjpeg-turbo\n");
    std::printf("goals at 1920x1080, cap 30: shown >= 29/s, program <= 15 %% of a core, program/browser <= 0.25\n");
    Measure(web, 1920, 1080, unixRun, 30);
    // stb_image is no longer built: the uncapped row decodes with libjpeg-turbo too.
    std::printf("cap 60 is as good as uncapped (the browser makes fewer frames than that here):\n");
    Measure(web, 1920, 1080, unixRun, 60);
    Measure(web, 1280, 720, unixRun, 30);
    // Loading a wallpaper started the page's mouse watch: emptying the page joins it
    // before the program ends; the object itself stays, as the bridge holds its events.
    web.ClearPage();
    return 0;
}
