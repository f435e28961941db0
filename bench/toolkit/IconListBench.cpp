// Filling the icon list with 1000 items with 1080p JPEG previews, against decoding the
// same JPEGs alone: time and the process's private bytes, as ratios from one run.
// Usage: bench_toolkit.exe FOLDER_OF_JPEGS [ITEMS]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "base/Window.h"
#include "picture/MemoryImage.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"

namespace {
using namespace lv::toolkit;
using lv::picture::Dib;
using lv::picture::MemoryImage;

// Seconds as a double from the performance counter. The zero point is arbitrary, so only the
// difference of two calls means anything.
double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

// Committed private memory of the process (Wine leaves the PrivateUsage counter at 0).
double PrivateMegabytes() { return static_cast<double>(lvtest::CommittedPrivateBytes()) / (1024.0 * 1024.0); }

// Loads whole files into memory up front, so that disk reads stay out of the timed loops. No match
// for *.jpg, or a folder that can't be searched, gives an empty vector, which main treats as a
// usage error.
std::vector<std::string> ReadJpegs(const std::string& folder) {
    std::vector<std::string> files;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*.jpg").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        HANDLE file = CreateFileA((folder + "\\" + data.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        // In a do-while, continue jumps to the condition, so FindNextFileA still moves on and a
        // file that can't be opened is just left out.
        if (file == INVALID_HANDLE_VALUE) continue;
        std::string bytes(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        files.push_back(std::move(bytes));
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return files;
}

// A bare top-level window to hold the icon list. It adds no behaviour: every message goes to the
// default procedure.
class Host : public lv::WindowBase<Host> {
public:
    Host() {
        lv::RegisterWindowClassOnce("Lumivane.BenchHost", StaticProcedure);
        // The returned handle is not stored here. The object goes along as the creation parameter,
        // and hwnd_ has to be set by the time this call returns, because the next line uses it.
        CreateWindowExA(0, "Lumivane.BenchHost", "bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 700, 640, nullptr,
                        nullptr, GetModuleHandleA(nullptr), this);
        // Shown without being activated. The list is a child of this window, so it can only be
        // painted while the host is visible.
        ShowWindow(hwnd_, SW_SHOWNA);
    }
    ~Host() { DestroyWindow(hwnd_); }
    LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) { return DefaultProcedure(m, w, l); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_toolkit FOLDER_OF_JPEGS [ITEMS]\n");
        return 2;
    }
    int items = argc > 2 ? std::atoi(argv[2]) : 1000;
    lv::StartGdiPlus();
    std::vector<std::string> jpegs = ReadJpegs(argv[1]);
    if (jpegs.empty()) {
        std::fprintf(stderr, "no JPEG files in %s\n", argv[1]);
        return 2;
    }
    // Warm up the decoder once so neither side pays for loading it.
    {
        MemoryImage warm;
        warm.LoadFromBytes(jpegs[0]);
        Dib frame;
        lv::picture::CopyFrame(warm.Handle(), frame);
    }

    // Reference: decode every picture to its full-size bitmap, then drop it.
    double baseline = PrivateMegabytes();
    // The clock starts after the warm-up and after the baseline reading, so neither counts as
    // decoding time.
    double start = Now();
    double decodePeak = baseline;
    UINT width = 0, height = 0;
    for (int i = 0; i < items; ++i) {
        MemoryImage image;
        // Fewer files than items is fine, as the files are used in turn: with 7 files, item 9
        // takes file 2.
        image.LoadFromBytes(jpegs[static_cast<size_t>(i) % jpegs.size()]);
        Dib full;
        lv::picture::CopyFrame(image.Handle(), full);
        // These keep the size of the last picture decoded, and the full-size estimate further down
        // applies it to every item. The figures are therefore meant for a folder of pictures of
        // equal size.
        width = static_cast<UINT>(image.Width());
        height = static_cast<UINT>(image.Height());
        // Sampled while the image and its full bitmap are both still alive, so the reading
        // includes them. Only every 100th round pays for it: 1000 items give ten samples, at 0,
        // 100 and so on to 900.
        if (i % 100 == 0) decodePeak = std::max(decodePeak, PrivateMegabytes());
    }
    double decodeSeconds = Now() - start;
    double streamSeconds = 0;
    {
        // An average needs no full run, so 50 pictures at most are loaded. The report multiplies
        // the average by the item count to compare it with the fill.
        int sample = std::min(items, 50);
        double begin = Now();
        for (int i = 0; i < sample; ++i) {
            MemoryImage image;
            // No CopyFrame here, unlike the loop above: this times only making the image from its
            // bytes, and the difference between the two is the cost of getting the pixels out.
            image.LoadFromBytes(jpegs[static_cast<size_t>(i) % jpegs.size()]);
        }
        streamSeconds = (Now() - begin) / sample;
    }

    // The catalog fill: the same pictures into the panel's image list and icon list.
    Host host;
    IconList list;
    list.Create(host.hwnd(), "图标列表框EX1", 0, 0, 670, 600);
    // The order of these three calls matters, because the fill loop addresses the elements by
    // number: 1 takes the picture, 2 and 3 the texts.
    list.AddElement(5, 5, 5, 150, 150, false);
    list.AddElement(0, 5, 130, 150, 40, false, 3, Font::SimSun(12), RGB(128, 128, 128));
    list.AddElement(0, 0, 0, 0, 0, false, 3, Font::SimSun());
    ImageList images;
    // The same 150 by 150 as the picture element of the list. It is set before the first Add, so
    // that it holds for every picture of the fill.
    images.SetPictureSizeLimit(150, 150);
    // Read after the window, the list and its elements exist, so their fixed cost stays out of the
    // memory per item.
    double before = PrivateMegabytes();
    start = Now();
    for (int i = 0; i < items; ++i) {
        int item = list.AddItem();
        // Add and the list don't share a number: PictureAt turns the result of Add into the value
        // that SetItemPicture takes.
        int picture = images.PictureAt(images.Add(jpegs[static_cast<size_t>(i) % jpegs.size()]));
        list.SetItemPicture(item, 1, picture, true);
        list.SetItemText(item, 2, "wallpaper " + std::to_string(item), true);
        list.SetItemText(item, 3, "folder" + std::to_string(item), true);
    }
    list.Refresh();
    // RDW_UPDATENOW has the list painted before the call returns. The first paint is thus part of
    // the fill time, and the count of painted items printed at the end belongs to it.
    RedrawWindow(list.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    double fillSeconds = Now() - start;
    double after = PrivateMegabytes();
    // Four bytes a pixel: 1000 pictures of 1920x1080 come to about 7910 MB. The cast comes first
    // so that the product is worked out in double, as 8.3 billion bytes would not fit 32 bits.
    double fullBitmaps = static_cast<double>(width) * height * 4 * items / (1024.0 * 1024.0);

    std::printf("icon list: %d items, %ux%u JPEG previews (%zu distinct files)\n", items, width, height, jpegs.size());
    std::printf("decode alone:      %8.2f s  (%6.2f ms per picture), private bytes peak +%.1f MB\n", decodeSeconds,
                decodeSeconds * 1000 / items, decodePeak - baseline);
    std::printf("  of which GDI+ bitmap from stream: %.2f ms per picture\n", streamSeconds * 1000);
    // The memory difference is in MB, so times 1024 and divided by the items it gives KB per item.
    std::printf("icon list fill:    %8.2f s  (%6.2f ms per item), private bytes +%.1f MB (%.1f KB per item)\n",
                fillSeconds, fillSeconds * 1000 / items, after - before, (after - before) * 1024 / items);
    std::printf("time ratio fill / decode alone:                 %.2f\n", fillSeconds / decodeSeconds);
    std::printf("time ratio fill / GDI+ bitmap from stream only: %.2f\n", fillSeconds / (streamSeconds * items));
    std::printf("memory: kept %.1f MB against %.1f MB of full-size bitmaps, ratio %.3f\n", after - before,
                fullBitmaps, (after - before) / fullBitmaps);
    std::printf("items painted in view: %d of %d\n", list.LastPaintedItemCount(), list.ItemCount());
    return 0;
}
