// The catalog with its previews decoded on worker threads: what it finally shows against
// the same catalog decoded in place, order of decoding, an answering panel and a decoder
// stopped half way.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "LibraryFixtures.h"
#include "PanelListsHost.h"
#include "PictureFixtures.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "library/PreviewDecoder.h"
#include "panel/LibraryLists.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/Picture.h"

namespace {

namespace tk = lv::toolkit;
using lvtest::BadPicture;
using lvtest::BadPictures;
using lvtest::MakeGif;

// Gives milliseconds with a fraction from the performance counter, fine enough for answers that
// take less than one. The starting point is arbitrary, so only the difference of two calls means
// something.
double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The snapshot holds the threads of the whole system, because Toolhelp ignores the process
// argument for TH32CS_SNAPTHREAD. That is why each entry's owner is compared with this process
// before it counts.
int ThreadsOfThisProcess() {
    lv::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize is set beforehand, and the count would then stay 0.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    return count;
}

// Pixels of a window as the screen shows them.
std::vector<DWORD> WindowPixels(HWND window) {
    // The rectangle is in screen coordinates and the pixels come from the screen itself, so a
    // window lying on top would be read too. The host is topmost for this reason, and the test
    // that compares two lists hides one before it reads the other.
    RECT r{};
    GetWindowRect(window, &r);
    return lvtest::ScreenPixels(r);
}

class CatalogDecode : public lvtest::PanelListsHost {
protected:
    CatalogDecode() : PanelListsHost(0, 0, WS_EX_TOPMOST) {}
    static void SetUpTestSuite() { lv::StartGdiPlus(); }

    // A list at the panel's place, filled in place (no decoder) or by the decoder.
    std::unique_ptr<tk::IconList> Fill(const std::string& root, tk::ImageList& pictures, lv::PreviewDecoder* decoder) {
        // A function that returns a value can't use ASSERT_TRUE, so a failed Create is recorded
        // here and the fill still runs.
        auto list = std::make_unique<tk::IconList>();
        EXPECT_TRUE(list->Create(host_, "图标列表框EX1", 434, 52, 670, 600));
        lv::FillWebCatalog(*list, pictures, titleFont_, nameFont_, root, decoder);
        return list;
    }

    // Decoded previews are posted to the test's thread, so the wait has to pump messages while it
    // polls; a plain sleep would never see Outstanding() reach 0. It returns false when the time
    // runs out.
    static bool WaitForDecoder(lv::PreviewDecoder& decoder, DWORD timeoutMs = 60000) {
        return lvtest::WaitUntil([&] { return decoder.Outstanding() == 0; }, timeoutMs);
    }
};

// Both fills decode with the one picture decode, in place or on the workers: the two
// lists show the same pixels.
TEST_F(CatalogDecode, FinalListMatchesTheListDecodedInPlace) {
    lvtest::TempDirectory root;
    std::vector<lvtest::TreeEntry> tree;
    int n = 0;
    auto add = [&](const std::string& file, const std::string& bytes) {
        char folder[32];
        // Numbered folders w00 to w39 keep name order equal to the order of the add calls, so item
        // n is the n-th picture added. The title takes the first three characters, which leaves
        // out the backslash.
        std::snprintf(folder, sizeof folder, "w%02d\\", n++);
        tree.push_back({std::string(folder) + "project.json",
                        "{\"title\" : \"" + std::string(folder, 3) + "\", \"preview\" : \"" + file + "\"}"});
        tree.push_back({folder + file, bytes});
    };
    const struct { int w, h; } sizes[] = {{1920, 1080}, {1280, 720}, {640, 360}, {300, 600}, {150, 150}, {100, 80},
                                          {2560, 1440}, {401, 223}};
    // The eight sizes go round three times, and the colours shift with i so that a preview landing
    // on the wrong item shows up in the pixels. The last one, i = 23, gets RGB(237, 39, 90), still
    // within a byte each.
    for (int i = 0; i < 24; ++i) {
        const auto size = sizes[i % std::size(sizes)];
        add("preview.jpg", lvtest::EncodeImage(size.w, size.h, RGB(30 + i * 9, 200 - i * 7, 90), "image/jpeg", true));
    }
    for (int i = 0; i < 6; ++i) {
        add("p.png", lvtest::EncodeImage(200 + i * 150, 160 + i * 60, RGB(220, 40 + i * 30, 30), "image/png", true));
    }
    add("a.gif", MakeGif(320, 200, 3));
    add("b.gif", MakeGif(200, 200, 1));
    add("c.gif", MakeGif(240, 160, 40));
    add("many.gif", MakeGif(180, 180, 5000));
    for (const BadPicture& bad : BadPictures()) add("bad.jpg", bad.bytes);
    // 24 JPEGs, 6 PNGs and 4 GIFs make items 1 to 34, and the six bad pictures are 35 to 40. The
    // numbers 34 and 40 below rest on this, so a change in BadPictures() must stop the test here.
    ASSERT_EQ(n, 40);
    lvtest::MakeTree(root.path(), tree);

    tk::ImageList inPlacePictures;
    auto inPlace = Fill(root.path(), inPlacePictures, nullptr);
    tk::ImageList decodedPictures;
    lv::PreviewDecoder decoder;
    auto decoded = Fill(root.path(), decodedPictures, &decoder);
    ShowWindow(decoded->hwnd(), SW_HIDE);
    ASSERT_TRUE(WaitForDecoder(decoder));
    ASSERT_EQ(decoded->ItemCount(), 40);
    ASSERT_EQ(inPlace->ItemCount(), 40);
    EXPECT_EQ(decodedPictures.Count(), inPlacePictures.Count());

    for (int item = 1; item <= 40; ++item) {
        SCOPED_TRACE(inPlace->ItemText(item, 3));
        EXPECT_EQ(decoded->ItemText(item, 2), inPlace->ItemText(item, 2));
        EXPECT_EQ(decoded->ItemText(item, 3), inPlace->ItemText(item, 3));
        const SIZE want = tk::PictureSize(inPlace->ItemPicture(item, 1));
        const SIZE got = tk::PictureSize(decoded->ItemPicture(item, 1));
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        if (item > 34) {
            EXPECT_EQ(decoded->ItemPicture(item, 1), 0) << "a bad picture shows nothing";
            EXPECT_EQ(inPlace->ItemPicture(item, 1), 0) << "a bad picture shows nothing";
        }
        EXPECT_EQ(decoded->ItemPicture(item, 1) == 0, inPlace->ItemPicture(item, 1) == 0);
    }
    EXPECT_GT(tk::PictureSize(decoded->ItemPicture(34, 1)).cx, 0) << "a GIF of 5000 frames shows its first";

    // Page by page, the two lists on screen at the same place and scroll offset, with the
    // pointer away from them (a tile under it is lit).
    SetCursorPos(5, 5);
    // Pages start at items 1, 13, 25 and 37 and scroll to 12, 24, 36 and 40; the min keeps the
    // last from asking for item 48.
    for (int first = 1; first <= 40; first += 12) {
        std::vector<DWORD> shots[2];
        tk::IconList* lists[2] = {inPlace.get(), decoded.get()};
        for (int i = 0; i < 2; ++i) {
            // Both lists cover the same rectangle, so the other one is hidden before this one is
            // shown and read.
            ShowWindow(lists[1 - i]->hwnd(), SW_HIDE);
            ShowWindow(lists[i]->hwnd(), SW_SHOW);
            lists[i]->ScrollToItem(std::min(40, first + 11));
            RedrawWindow(lists[i]->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            lvtest::PumpMessages(400);
            shots[i] = WindowPixels(lists[i]->hwnd());
        }
        // At different offsets the comparison would set unlike rows against each other. The equal
        // sizes asserted below also keep the index p inside both shots.
        ASSERT_EQ(inPlace->ScrollOffset(), decoded->ScrollOffset());
        lvtest::SaveScreenshot("library-catalog-decoded-from-" + std::to_string(first));
        ASSERT_EQ(shots[0].size(), shots[1].size());
        size_t differing = 0;
        for (size_t p = 0; p < shots[0].size(); ++p) differing += shots[0][p] != shots[1][p];
        EXPECT_EQ(differing, 0u) << "pixels that differ on the page from item " << first;
    }
}

// 1000 previews of 1080p: the list's thread answers other threads all the while, the
// items in view are decoded first, and scrolling brings the new ones forward.
TEST_F(CatalogDecode, PanelAnswersWhileAThousandPreviewsDecodeInViewFirst) {
    lvtest::TempDirectory root;
    lvtest::MakePreviewFolders(root.path(), 1000, "wall %04d",
                               lvtest::EncodeImage(1920, 1080, RGB(60, 140, 220), "image/jpeg", true));
    tk::ImageList pictures;
    lv::PreviewDecoder decoder(2);
    std::vector<int> order;
    auto list = Fill(root.path(), pictures, &decoder);
    // The fill has put its own handler here. The wrapper notes the item and then passes the
    // delivery on, since replacing the handler outright would leave the items without pictures. It
    // goes in before this test pumps, so that order gets all 1000 deliveries.
    auto fillerOnDecoded = decoder.onDecoded;
    decoder.onDecoded = [&](lv::PreviewDecoder::Decoded& d) {
        order.push_back(d.item);
        fillerOnDecoded(d);
    };
    ASSERT_GT(decoder.Outstanding(), 800) << "decoding goes on after the fill";
    RedrawWindow(list->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    // Another thread sends to the list and times each answer while this thread pumps.
    std::atomic<bool> done{false};
    // Only the sender touches this vector while it runs; the test reads it after the join, so it
    // needs no lock.
    std::vector<double> answers;
    std::thread sender([&] {
        while (!done && answers.size() < 40) {
            const double start = NowMs();
            DWORD_PTR result = 0;
            // WM_NULL asks nothing of the window, so the time measured is the wait until the
            // list's thread gets round to messages. A send that times out is recorded at about
            // 5000 ms and breaks the 200 ms limit below.
            SendMessageTimeoutA(list->hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            answers.push_back(NowMs() - start);
            Sleep(25);
        }
    });
    bool scrolled = false;
    size_t orderAtScroll = 0;
    lvtest::WaitUntil([&] {
        // Scrolls once, after at least 60 deliveries, and keeps the count at that moment as the
        // mark from which the newly visible items are judged.
        if (!scrolled && order.size() >= 60) {
            scrolled = true;
            orderAtScroll = order.size();
            list->ScrollToItem(1000);
            UpdateWindow(list->hwnd());
        }
        return decoder.Outstanding() == 0;
    }, 120000, 5);
    done = true;
    sender.join();
    ASSERT_EQ(decoder.Outstanding(), 0);
    ASSERT_EQ(order.size(), 1000u);

    std::sort(answers.begin(), answers.end());
    ASSERT_FALSE(answers.empty());
    std::printf("answers while decoding: %zu, median %.1f ms, slowest %.1f ms\n", answers.size(),
                answers[answers.size() / 2], answers.back());
    EXPECT_LT(answers.back(), 200.0) << "the list's thread answered within 200 ms all the while";

    const auto [first, last] = list->ItemsInView();
    ASSERT_GT(first, 900);
    // The first items in view at the start, and the last ones after the scroll, come
    // right after what the workers had in hand.
    for (int item = 1; item <= 8; ++item) {
        // An item that was never delivered gives the end position, 1000, and so fails the limit as
        // well. The limit of 16 leaves room for previews the workers had already taken.
        const auto at = std::find(order.begin(), order.end(), item) - order.begin();
        EXPECT_LT(at, 16) << "item " << item << " in view at the start";
    }
    for (int item = first; item <= last; ++item) {
        // With a mark of 60, an item in view must stand among the first 100 deliveries. Decoded in
        // plain number order, item 1000 would be at position 999.
        const auto at = std::find(order.begin(), order.end(), item) - order.begin();
        EXPECT_LT(static_cast<size_t>(at), orderAtScroll + 40) << "item " << item << " in view after the scroll";
    }
    for (int item = 1; item <= 1000; ++item) EXPECT_GT(tk::PictureSize(list->ItemPicture(item, 1)).cx, 0);
}

TEST_F(CatalogDecode, StoppingHalfWayJoinsEveryWorker) {
    lvtest::TempDirectory root;
    lvtest::MakePreviewFolders(root.path(), 300, "w%03d",
                               lvtest::EncodeImage(1920, 1080, RGB(60, 140, 220), "image/jpeg", true));
    // Counted before the decoder exists, so the same number after the block means that its three
    // workers are gone.
    const int before = ThreadsOfThisProcess();
    tk::ImageList pictures;
    // Declared outside the block so that the list outlives the decoder, which the last lines of
    // the test depend on.
    std::unique_ptr<tk::IconList> list;
    {
        lv::PreviewDecoder decoder(3);
        list = Fill(root.path(), pictures, &decoder);
        lvtest::PumpMessages(100);
        EXPECT_EQ(decoder.ThreadCount(), 3);
        // Work must still be waiting here, or the stop would not come half way.
        EXPECT_GT(decoder.Outstanding(), 0);
        EXPECT_GT(ThreadsOfThisProcess(), before);
        const double start = NowMs();
        // Called by hand, ahead of the destructor, so that the time it takes can be measured.
        decoder.Stop();
        EXPECT_LT(NowMs() - start, 3000.0);
        // The list lives on after the decoder, so its handler is cleared while the decoder still
        // exists; a later change of view then has nothing to call.
        list->onItemsInViewChanged = nullptr;
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    lvtest::PumpMessages(200);  // a delivery posted before the stop finds no decoder
    EXPECT_EQ(list->ItemCount(), 300);
}

}  // namespace
