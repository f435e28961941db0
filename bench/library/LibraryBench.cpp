// The two library fills on large folders, each against the bare work it cannot avoid:
// the video list against the 85 raw ANSI listings, the web catalog against decoding its
// previews. Also the private bytes of the process after the catalog is filled.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"

namespace {

namespace tk = lv::toolkit;

double Milliseconds(const std::function<void()>& work) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Committed private memory of the process. Wine leaves PrivateUsage of the memory
// counters at 0, so the address space is walked instead; where the counter is filled in
// (Windows), it is printed too.
double PrivateMegabytes(double* reported = nullptr) {
    size_t committed = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    if (reported) {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
        *reported = static_cast<double>(counters.PrivateUsage) / (1024.0 * 1024.0);
    }
    return static_cast<double>(committed) / (1024.0 * 1024.0);
}

HWND MakeHost() {
    lv::RegisterWindowClassOnce("LvLibraryBenchHost", DefWindowProcA, 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return CreateWindowExA(0, "LvLibraryBenchHost", "library bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50,
                           1107, 656, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// 85 listings with nothing kept: the floor of any fill of the video list.
size_t RawListings(const std::string& runDirectory) {
    size_t entries = 0;
    for (const std::string& pattern : lv::VideoPatterns()) {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((runDirectory + "\\dongtai\\" + pattern).c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) continue;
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
    for (int i = 0; i < kFiles; ++i) {
        // Most files are videos of the common kinds, the rest spread over the table and
        // some types the table does not hold.
        std::string extension = i % 10 < 6 ? (i % 2 ? "mp4" : "mkv")
                              : i % 10 < 9 ? patterns[static_cast<size_t>(i) % patterns.size()].substr(2)
                                           : "txt";
        char name[64];
        std::snprintf(name, sizeof name, "\\clip %05d.%s", i, extension.c_str());
        HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

    HWND host = MakeHost();
    tk::ListBox list;
    list.Create(host, "超级列表框1", 170, 52, 262, 600);
    std::vector<double> raw, plain, filled;
    size_t rawCount = 0, names = 0;
    RawListings(run.path());  // warm the directory cache once
    for (int round = 0; round < 5; ++round) {
        raw.push_back(Milliseconds([&] { rawCount = RawListings(run.path()); }));
        plain.push_back(Milliseconds([&] { names = lv::ListVideoFiles(run.path()).size(); }));
        filled.push_back(Milliseconds([&] { lv::FillVideoList(list, run.path()); }));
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

// Decodes the whole picture, as anything that shows it has to.
bool DecodeFully(const std::string& bytes) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    lv::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    if (!memory) return false;
    std::memcpy(GlobalLock(memory.get()), bytes.data(), bytes.size());
    GlobalUnlock(memory.get());
    lv::ComPtr<IStream> stream;
    CreateStreamOnHGlobal(memory.get(), FALSE, stream.put());
    GpBitmap* bitmap = nullptr;
    if (!stream || GdipCreateBitmapFromStream(stream.get(), &bitmap) != Ok) return false;
    lv::UniqueGpImage image(bitmap);
    UINT width = 0, height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    BitmapData data{};
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return false;
    GdipBitmapUnlockBits(bitmap, &data);
    return true;
}

int BenchCatalog() {
    const int kFolders = 1000;
    const int kDistinct = 8;
    lv::StartGdiPlus();
    lvtest::TempDirectory root;
    std::printf("web catalog: making %d folders with 1920x1080 JPEG previews...\n", kFolders);
    std::vector<std::string> previews;
    for (int i = 0; i < kDistinct; ++i) {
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
        const std::string& bytes = previews[static_cast<size_t>(i % kDistinct)];
        lvtest::WriteFileBytes(path + "\\preview.jpg", bytes);
        previewBytes += bytes.size();
    }
    previews.clear();
    previews.shrink_to_fit();

    HWND host = MakeHost();
    tk::IconList list;
    tk::Label titleFont, nameFont;
    tk::ImageList pictures;
    list.Create(host, "图标列表框EX1", 434, 52, 670, 600);
    titleFont.Create(host, "标签EX1", 40, 424, 72, 72);
    titleFont.SetFont(tk::Font::SimSun(12));
    nameFont.Create(host, "标签EX4", 40, 544, 72, 56);
    lvtest::PumpMessages();

    const double before = PrivateMegabytes();
    const double fill = Milliseconds([&] { lv::FillWebCatalog(list, pictures, titleFont, nameFont, root.path()); });
    lvtest::PumpMessages();
    double reported = 0;
    const double after = PrivateMegabytes(&reported);

    int decoded = 0;
    const double decode = Milliseconds([&] {
        for (const std::string& name : lv::ListSubfolders(root.path())) {
            decoded += DecodeFully(lvtest::ReadFileBytes(root / name + "\\preview.jpg"));
        }
    });
    std::printf("web catalog, %d folders, 1920x1080 JPEG previews (%.0f KB on average), one run:\n", kFolders,
                static_cast<double>(previewBytes) / kFolders / 1024.0);
    std::printf("  reading + decoding the previews alone: %8.0f ms (%d decoded)\n", decode, decoded);
    std::printf("  FillWebCatalog (%d items):           %8.0f ms  %.2fx\n", list.ItemCount(), fill, fill / decode);
    std::printf("  private bytes: %.0f MB before the fill, %.0f MB after   goal <= 150 MB\n", before, after);
    if (reported > 0) std::printf("  (PrivateUsage counter after: %.0f MB)\n", reported);
    DestroyWindow(host);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "videos") return BenchVideos();
    if (mode == "catalog") return BenchCatalog();
    std::printf("usage: bench_library_lists videos|catalog\n");
    return 2;
}
