// The two library fills on large folders, each against the bare work it cannot avoid:
// the video list against the 85 raw ANSI listings, the web catalog against decoding its
// previews. Also the private bytes of the process after the catalog is filled.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "library/PreviewDecoder.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "panel/LibraryLists.h"
#include "picture/Decode.h"
#include "picture/MemoryImage.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"

namespace {

namespace tk = lv::toolkit;

// Runs work once on the calling thread and gives the wall time it took, waits included. The tick
// difference is scaled by 1000 over the counter's frequency: 25,000 ticks at 10,000,000 a second
// give 2.5 ms.
double Milliseconds(const std::function<void()>& work) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes its own copy, so sorting leaves the caller's samples in order. It needs at least one
// value. Five rounds give index 5 / 2 = 2, the third smallest, so a single slow round does not
// move the result; an even count gives the upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Committed private memory of the process. Wine leaves PrivateUsage of the memory
// counters at 0, so the address space is walked instead; where the counter is filled in
// (Windows), it is printed too.
double PrivateMegabytes(double* reported = nullptr) {
    const unsigned long long committed = lvtest::CommittedPrivateBytes();
    if (reported) {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
        *reported = static_cast<double>(counters.PrivateUsage) / (1024.0 * 1024.0);
    }
    return static_cast<double>(committed) / (1024.0 * 1024.0);
}

// A frameless popup, so the client area is the full 1107 x 656 and the bench's controls fit at
// their coordinates: the icon list ends at 434 + 670 = 1104. It is visible so that paints really
// happen. The caller destroys it.
HWND MakeHost() {
    lv::RegisterWindowClassOnce("LvLibraryBenchHost", DefWindowProcA, 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return CreateWindowExA(0, "LvLibraryBenchHost", "library bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50,
                           1107, 656, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// 85 listings with nothing kept: the floor of any fill of the video list.
size_t RawListings(const std::string& runDirectory) {
    size_t entries = 0;
    // Every pattern walks the folder again, so a file that matches two patterns is counted twice.
    // A pattern with no match gives an invalid handle and adds nothing.
    for (const std::string& pattern : lv::VideoPatterns()) {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((runDirectory + "\\dongtai\\" + pattern).c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) continue;
        // FindFirstFileA has already delivered an entry, so the body counts before asking for the
        // next; testing first would lose one entry per pattern.
        do ++entries; while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    return entries;
}

int BenchVideos() {
    const int kFiles = 10000;
    lvtest::TempDirectory run;
    const std::string folder = run / "dongtai";
    lvtest::MakeDirectories(folder);
    const std::vector<std::string> patterns = lv::VideoPatterns();
    std::printf("video list: making %d files...\n", kFiles);
    // The last digit of i picks the kind: 13 gives mp4 and 14 mkv, 17 takes the pattern at 17 %
    // patterns.size() without its first two characters (the "*." of "*.ext"), and 19 gives txt.
    for (int i = 0; i < kFiles; ++i) {
        // Most files are videos of the common kinds, the rest spread over the table and
        // some types the table does not hold.
        std::string extension = i % 10 < 6 ? (i % 2 ? "mp4" : "mkv")
                              : i % 10 < 9 ? patterns[static_cast<size_t>(i) % patterns.size()].substr(2)
                                           : "txt";
        char name[64];
        std::snprintf(name, sizeof name, "\\clip %05d.%s", i, extension.c_str());
        // The files stay empty, since the listings are what is timed. The five-digit number keeps
        // each name unique whatever its extension, so CREATE_NEW does not meet an earlier clip.
        HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

    HWND host = MakeHost();
    tk::ListBox list;
    list.Create(host, "超级列表框1", 170, 52, 262, 600);
    std::vector<double> raw, plain, filled;
    size_t rawCount = 0, names = 0;
    RawListings(run.path());  // warm the directory cache once
    // The three kinds of work take turns within each round, so a slow spell of the machine touches
    // them alike instead of spoiling one median.
    for (int round = 0; round < 5; ++round) {
        raw.push_back(Milliseconds([&] { rawCount = RawListings(run.path()); }));
        plain.push_back(Milliseconds([&] { names = lv::ListVideoFiles(run.path()).size(); }));
        filled.push_back(Milliseconds([&] { lv::FillVideoList(list, run.path()); }));
        // Messages the fill left in the queue are handled here, between the timed calls, so they
        // are not charged to a round.
        lvtest::PumpMessages();
    }
    const double r = Median(raw), p = Median(plain), f = Median(filled);
    std::printf("video list, %d files in dongtai (%zu entries listed, %d items), median of 5:\n", kFiles, rawCount,
                list.ItemCount());
    std::printf("  85 raw FindFirstFileA listings: %8.1f ms\n", r);
    std::printf("  ListVideoFiles:                 %8.1f ms  %.2fx\n", p, p / r);
    std::printf("  FillVideoList (list box):       %8.1f ms  %.2fx   goal <= 1.5x\n", f, f / r);
    (void)names;
    DestroyWindow(host);
    return 0;
}

// Time until a message sent from another thread is answered, measured every 20 ms
// while `busy` holds; gives the slowest answer.
class AnswerProbe {
public:
    // Starts probing at once. The window must belong to the thread that later calls Finish,
    // because that thread has to answer the messages.
    explicit AnswerProbe(HWND window)
        : window_(window), thread_([this] { Run(); }) {}
    // A second Finish is harmless: stopped_ is already set, the thread is no longer joinable, and
    // the same figure comes back. Without the join, destroying a running std::thread would end the
    // process.
    ~AnswerProbe() { Finish(); }
    // Answers the probe's last message while it stops.
    double Finish() {
        // The probe thread may be blocked in a send to this very thread. Joining straight away
        // would leave that message unanswered until its 60 s limit, so messages are pumped until
        // Run reports its end, and only then is the thread joined.
        done_ = true;
        while (!stopped_) lvtest::PumpMessages(5);
        if (thread_.joinable()) thread_.join();
        // slowest_ is a plain double written by the probe thread; it may be read here only because
        // the join came first.
        return slowest_;
    }

private:
    void Run() {
        while (!done_) {
            double ms = Milliseconds([&] {
                // WM_NULL asks nothing of the window, so the time measured is how long its thread
                // took to get round to messages. A send that times out still counts, as about
                // 60000 ms.
                DWORD_PTR result = 0;
                SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            });
            slowest_ = std::max(slowest_, ms);
            if (!done_) Sleep(20);
        }
        stopped_ = true;
    }
    HWND window_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stopped_{false};
    double slowest_ = 0;
    // Declared last because members are built in declaration order: Run uses the window, the flags
    // and slowest_ as soon as the thread starts.
    std::thread thread_;
};

// The figures of one fill. FillOnce sets them in the child process and FillInChild reads them back
// from text; a value that does not arrive stays 0.
struct CatalogRun {
    double answers = 0;   // ms until the panel's thread answers again after the fill began
    double allShown = 0;  // ms until every picture shows
    double slowest = 0;   // slowest answer to another thread during the run
    double privateMb = 0;
    int items = 0;
    int pictures = 0;
};

// Fills a fresh list once and measures it. The decoder may be null and belongs to the caller, who
// must keep it alive throughout the call.
CatalogRun FillOnce(const std::string& root, lv::PreviewDecoder* decoder) {
    HWND host = MakeHost();
    tk::IconList list;
    tk::Label titleFont, nameFont;
    tk::ImageList pictures;
    list.Create(host, "图标列表框EX1", 434, 52, 670, 600);
    titleFont.Create(host, "标签EX1", 40, 424, 72, 72);
    titleFont.SetFont(tk::Font::SimSun(12));
    nameFont.Create(host, "标签EX4", 40, 544, 72, 56);
    lvtest::PumpMessages();

    CatalogRun run;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    // Captures start by reference, so it gives a meaningful time only after start is set just
    // before the fill.
    auto since = [&] {
        QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    };
    // Begins before the fill, so that its messages arrive while the fill is holding this thread.
    AnswerProbe probe(host);
    QueryPerformanceCounter(&start);
    lv::FillWebCatalog(list, pictures, titleFont, nameFont, root, decoder);
    // Sends the pending paint directly instead of leaving it to the queue, so the first painting
    // is part of the answers figure.
    UpdateWindow(list.hwnd());
    run.answers = since();  // the fill has returned: the thread takes messages again
    if (decoder) lvtest::WaitUntil([&] { return decoder->Outstanding() == 0; }, 600000, 1);
    run.allShown = since();
    lvtest::PumpMessages(100);  // the probe's last message
    run.slowest = probe.Finish();
    // Taken while the list, its pictures and the decoder all still exist, so their memory is
    // included.
    run.privateMb = PrivateMegabytes();
    run.items = list.ItemCount();
    // Items count from 1. One whose picture has no width is left out, so pictures below items
    // shows previews that are absent.
    for (int n = 1; n <= list.ItemCount(); ++n) run.pictures += tk::PictureSize(list.ItemPicture(n, 1)).cx > 0;
    // Cleared before the window goes, so that tearing the list down cannot call the handler any
    // more.
    list.onItemsInViewChanged = nullptr;
    DestroyWindow(host);
    return run;
}

// Used both to print and to scan, so the two argument lists must keep one order: the four times
// and sizes, items, pictures, worker count.
const char* const kRunFormat = "%lf %lf %lf %lf %d %d %d";

// One fill in this process; the figures go to resultPath.
int FillCatalogHere(const std::string& root, const std::string& kind, const std::string& resultPath) {
    lv::StartGdiPlus();
    // As on a machine with two processors.
    if (kind == "pooled-2") SetProcessAffinityMask(GetCurrentProcess(), 3);
    // Built after the affinity is set (mask 3 is binary 11, processors 0 and 1), so its threads
    // start under that limit. For in-place it stays null and the worker count is written as 0.
    std::unique_ptr<lv::PreviewDecoder> decoder;
    if (kind != "in-place") decoder = std::make_unique<lv::PreviewDecoder>();
    const CatalogRun r = FillOnce(root, decoder.get());
    char line[256];
    std::snprintf(line, sizeof line, kRunFormat, r.answers, r.allShown, r.slowest, r.privateMb, r.items, r.pictures,
                  decoder ? decoder->ThreadCount() : 0);
    return lvtest::WriteFileBytes(resultPath, line) ? 0 : 1;
}

// Starts this same executable in catalog-fill mode, waits for it, then parses the one line it
// wrote.
CatalogRun FillInChild(const std::string& root, const char* kind, int* threads = nullptr) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // Placed beside the catalog folder, not in it, so the file does not become an entry of the
    // catalog being measured.
    const std::string result = root + "\\..\\catalog-" + kind + ".txt";
    lvtest::Process child =
        lvtest::StartProcess("\"" + std::string(self) + "\" catalog-fill \"" + root + "\" " + kind + " \"" + result + "\"");
    child.Wait(900000);
    CatalogRun r;
    int workers = 0;
    std::sscanf(lvtest::ReadFileBytes(result).c_str(), kRunFormat, &r.answers, &r.allShown, &r.slowest, &r.privateMb,
                &r.items, &r.pictures, &workers);
    DeleteFileA(result.c_str());
    if (threads) *threads = workers;
    return r;
}

int BenchCatalog() {
    const int kFolders = 1000;
    const int kDistinct = 8;
    lv::StartGdiPlus();
    lvtest::TempDirectory root;
    std::printf("web catalog: making %d folders with 1920x1080 JPEG previews...\n", kFolders);
    std::vector<std::string> previews;
    for (int i = 0; i < kDistinct; ++i) {
        // The colours stay within a byte for all eight images: the last, i = 7, has red 40 + 175 =
        // 215 and blue 200 - 140 = 60.
        previews.push_back(lvtest::EncodeImage(1920, 1080, RGB(40 + i * 25, 120, 200 - i * 20), "image/jpeg", true));
    }
    size_t previewBytes = 0;
    for (int i = 0; i < kFolders; ++i) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "wall %04d", i);
        const std::string path = root / folder;
        lvtest::MakeDirectories(path);
        lvtest::WriteFileBytes(path + "\\index.html", "<!DOCTYPE html><title>w</title>");
        lvtest::WriteFileBytes(path + "\\project.json",
                               "{\n\t\"file\" : \"index.html\",\n\t\"preview\" : \"preview.jpg\",\n\t\"title\" : \"Wallpaper " +
                                   std::to_string(i) + "\",\n\t\"type\" : \"web\"\n}\n");
        // The images repeat in turn, so folder 13 gets image 5; encoding 8 instead of 1000 keeps
        // the preparation short.
        const std::string& bytes = previews[static_cast<size_t>(i % kDistinct)];
        lvtest::WriteFileBytes(path + "\\preview.jpg", bytes);
        previewBytes += bytes.size();
    }
    previews.clear();
    previews.shrink_to_fit();

    const std::string one = lvtest::ReadFileBytes(root / "wall 0000" + "\\preview.jpg");
    const double turbo = Milliseconds([&] {
        for (int i = 0; i < 50; ++i) lv::picture::DecodeCovering(one, SIZE{150, 150}, true);
    }) / 50;
    const double gdiPlus = Milliseconds([&] {
        // The same JPEG through GDI+'s full decode, shrunk to the cell.
        for (int i = 0; i < 10; ++i) {
            lv::picture::MemoryImage image;
            image.LoadFromBytes(one);
            const SIZE size = lv::picture::CoveringSize(image.Width(), image.Height(), 150, 150);
            lv::picture::Dib dib;
            lv::picture::RenderToDib(image.Handle(), size.cx, size.cy, dib);
        }
    }) / 10;
    // Each fill runs in a process of its own, so neither inherits the other's heap.
    const CatalogRun inPlace = FillInChild(root.path(), "in-place");
    int threads = 0, twoThreads = 0;
    const CatalogRun pooled = FillInChild(root.path(), "pooled", &threads);
    const CatalogRun twoCores = FillInChild(root.path(), "pooled-2", &twoThreads);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    std::printf("web catalog, %d folders, 1920x1080 JPEG previews (%.0f KB on average), one run, %lu processors:\n",
                kFolders, static_cast<double>(previewBytes) / kFolders / 1024.0, system.dwNumberOfProcessors);
    std::printf("  %-38s %12s %12s %14s %12s %9s\n", "", "answers (ms)", "all shown", "slowest answer", "private MB",
                "pictures");
    auto row = [&](const char* name, const CatalogRun& r) {
        std::printf("  %-38s %12.0f %12.0f %14.0f %12.0f %5d/%d\n", name, r.answers, r.allShown, r.slowest, r.privateMb,
                    r.pictures, r.items);
    };
    row("in place, GDI+ (as before)", inPlace);
    char name[64];
    std::snprintf(name, sizeof name, "%d workers, libjpeg-turbo scaled DCT", threads);
    row(name, pooled);
    std::snprintf(name, sizeof name, "%d workers, on 2 processors", twoThreads);
    row(name, twoCores);
    std::printf("  ratios to in place, on 2 processors: answers %.3fx, all shown %.2fx, private %.2fx\n",
                twoCores.answers / inPlace.answers, twoCores.allShown / inPlace.allShown,
                twoCores.privateMb / inPlace.privateMb);
    // Both figures are means per decode, so a ratio below 1 means libjpeg-turbo is faster: 5 ms
    // against 20 ms prints 0.25x.
    std::printf("  one preview on one thread: libjpeg-turbo %.1f ms, GDI+ %.1f ms (%.2fx)\n", turbo, gdiPlus,
                turbo / gdiPlus);
    std::printf("  goals: answers <= 1000 ms, all shown <= 3000 ms on 2 processors, private <= 100 MB\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "videos") return BenchVideos();
    if (mode == "catalog") return BenchCatalog();
    // The mode FillInChild uses; it needs all three arguments and is left out of the usage text.
    if (mode == "catalog-fill" && argc > 4) return FillCatalogHere(argv[2], argv[3], argv[4]);
    std::printf("usage: bench_library_lists videos|catalog\n");
    return 2;
}
