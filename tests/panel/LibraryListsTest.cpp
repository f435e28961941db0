/*
 * Fills real list controls from folders on disk and checks the result by reading items back and,
 * in some tests, by reading pixels off the screen. The fixture creates both lists on the host
 * window; a test then prepares or finds a folder tree, runs a fill and compares. Item numbers
 * start at 1, and 0 stands for no selection, no icon or no picture. A catalog item has three
 * elements: picture, title and folder name, in that order. Tests that depend on pixels call Show
 * first, because a covered window would give another window's colours.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LibraryFixtures.h"
#include "PanelListsHost.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "panel/LibraryLists.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/Picture.h"

namespace {

using Names = std::vector<std::string>;
namespace tk = lv::toolkit;

// The panel's two lists and two font holders at their places on a window of the panel's size.
class LibraryLists : public lvtest::PanelListsHost {
protected:
    LibraryLists() : PanelListsHost(50, 50, 0) {}
    static void SetUpTestSuite() { lv::StartGdiPlus(); }

    // The base creates host_, so it goes first. A fatal failure there returns only from the base's
    // SetUp, hence the check before host_ is used as a parent.
    void SetUp() override {
        PanelListsHost::SetUp();
        if (HasFatalFailure()) return;
        // The lists stand side by side: the first ends at x 432 and the second runs from 434 to
        // 1104, inside the host's width of 1107.
        ASSERT_TRUE(videoList_.Create(host_, "超级列表框1", 170, 52, 262, 600));
        ASSERT_TRUE(webList_.Create(host_, "图标列表框EX1", 434, 52, 670, 600));
    }

    // Passes no decoder, so the pictures can be checked as soon as the call returns, with no wait.
    void FillCatalog(const std::string& root) { lv::FillWebCatalog(webList_, images_, titleFont_, nameFont_, root); }

    void Show() {
        // Raises the host above ordinary windows without moving or resizing it, so that the screen
        // shows the lists.
        SetWindowPos(host_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        RedrawWindow(host_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        lvtest::PumpMessages(1500);
    }

    Names VideoItems() const {
        Names items;
        for (int n = 1; n <= videoList_.ItemCount(); ++n) items.push_back(videoList_.ItemText(n));
        return items;
    }

    tk::ListBox videoList_;
    tk::IconList webList_;
    tk::ImageList images_;
};

TEST_F(LibraryLists, VideoFillRebuildsTheWholeList) {
    lvtest::TempDirectory run;
    // Old items, a selection and an icon are put in first, so that a fill which only overwrote
    // texts would be caught by the checks on selection and icons.
    videoList_.AddItem("stale.mp4");
    videoList_.AddItem("old.avi");
    videoList_.SetSelection(2);
    videoList_.SetItemIcon(1, 7);

    // The trailing backslash makes clips.mp4 a folder, which must not be listed although its name
    // looks like a video.
    lvtest::MakeTree(run / "dongtai", {{"b.mp4"}, {"a.avi"}, {"c.mkv"}, {"clips.mp4\\"}});
    lv::FillVideoList(videoList_, run.path());
    // The order goes by extension, avi, mkv, mp4, and not by name, which would put b.mp4 second.
    EXPECT_EQ(VideoItems(), (Names{"a.avi", "c.mkv", "b.mp4"}));
    EXPECT_EQ(videoList_.Selection(), 0);
    for (int n = 1; n <= videoList_.ItemCount(); ++n) EXPECT_EQ(videoList_.ItemIcon(n), 0) << n;

    DeleteFileA((run / "dongtai\\c.mkv").c_str());
    lvtest::WriteFileBytes(run / "dongtai\\d.m2ts", "");
    lv::FillVideoList(videoList_, run.path());
    // The one .m2ts file is expected twice, both times ahead of the mp4. Its content is empty, so
    // the name alone decides that it is listed.
    EXPECT_EQ(VideoItems(), (Names{"a.avi", "d.m2ts", "d.m2ts", "b.mp4"}));

    // With the folder gone the list must end up empty instead of keeping the items of the fill
    // before.
    lvtest::RemoveTree(run / "dongtai");
    lv::FillVideoList(videoList_, run.path());
    EXPECT_EQ(videoList_.ItemCount(), 0);

    // A hidden list is filled and stays hidden.
    lvtest::MakeTree(run / "dongtai", {{"e.wmv"}});
    videoList_.SetVisible(false);
    lv::FillVideoList(videoList_, run.path());
    EXPECT_EQ(VideoItems(), (Names{"e.wmv"}));
    EXPECT_FALSE(IsWindowVisible(videoList_.hwnd()));
}

TEST_F(LibraryLists, VideoFillRepaintsTheList) {
    lvtest::TempDirectory run;
    Show();
    const HWND list = videoList_.hwnd();
    RECT r{};
    GetWindowRect(list, &r);
    // Samples every second pixel near the list's top left corner, 98 by 38 points, and counts
    // those with little red as text. The empty list must give 0 first, or the later count would
    // prove nothing.
    auto darkPixels = [&] {
        int dark = 0;
        for (int y = r.top + 4; y < r.top + 80; y += 2)
            for (int x = r.left + 4; x < r.left + 200; x += 2)
                if (GetRValue(lvtest::ScreenPixel(x, y)) < 140) ++dark;
        return dark;
    };
    EXPECT_EQ(darkPixels(), 0);
    lvtest::MakeTree(run / "dongtai", {{"WWWWWWWWWWWWWWWW.mp4"}, {"MMMMMMMMMMMMMMMM.avi"}});
    // Nothing here asks for a redraw after the fill, so the new text reaches the screen only if
    // the fill has the list repaint.
    lv::FillVideoList(videoList_, run.path());
    EXPECT_TRUE(lvtest::WaitUntil([&] { return darkPixels() > 20; }, 10000)) << "the new items are drawn";
}

// The title is in the bytes the list gives back, not those of the JSON, and picture tells whether
// a preview should decode.
struct CatalogCase {
    const char* folder;
    std::string title;
    bool picture;
};

TEST_F(LibraryLists, CatalogHasOneItemPerFolderWithTitlePictureAndKey) {
    lvtest::TempDirectory root;
    const std::string red = lvtest::EncodeImage(300, 200, RGB(220, 30, 30), "image/png");
    const std::string blue = lvtest::EncodeImage(640, 360, RGB(30, 60, 200), "image/jpeg");
    // A 1 x 1 red GIF, written out byte by byte.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);
    // Guards the fixtures: an encoder that returned nothing would otherwise look like a fault in
    // the catalog. The GIF needs its explicit length of 35 because it contains zero bytes; as a
    // plain C string it would end after 7 and fail here.
    ASSERT_GT(red.size(), 8u);
    ASSERT_GT(blue.size(), 8u);
    ASSERT_GT(gif.size(), 8u);
    // Without a project.json the title is the folder's name and the picture is preview.jpg, as in
    // a-plain. An empty preview in the JSON means no picture, even with a preview.jpg beside it,
    // as in c-empty-name. The folder .cache and the file notes.txt must give no item.
    lvtest::MakeTree(root.path(), {
        {"b-red\\project.json", "{\"title\" : \"Red \xE7\xBA\xA2\", \"preview\" : \"red.png\"}"},
        {"b-red\\red.png", red},
        {"a-plain\\preview.jpg", blue},
        {"c-empty-name\\project.json", "{\"title\" : \"Empty\", \"preview\" : \"\"}"},
        {"c-empty-name\\preview.jpg", blue},
        {"d-junk\\preview.jpg", lvtest::RandomBytes(300 << 10, 5)},
        {"e-nothing\\index.html", "<html></html>"},
        {"f-gif\\project.json", "{\"preview\" : \"img/p.gif\", \"title\" : \"Gif\"}"},
        {"f-gif\\img\\p.gif", gif},
        {"g-json-junk\\project.json", lvtest::RandomBytes(100 << 10, 11)},
        {"h-junk-preview\\project.json", "{\"title\" : \"Junk\", \"preview\" : \"p.png\"}"},
        {"h-junk-preview\\p.png", "\x89PNG\r\n\x1A\n" + lvtest::RandomBytes(5000, 3)},
        {"i-cut-jpeg\\preview.jpg", blue.substr(0, blue.size() / 2)},
        {".cache\\preview.jpg", blue},
        {"notes.txt", "plain file"},
    });
    // The red title shows the change of encoding: the JSON holds it in UTF-8 as E7 BA A2, and the
    // list returns the two bytes BA EC.
    const CatalogCase expected[] = {
        {"a-plain", "a-plain", true},      {"b-red", "Red \xBA\xEC", true},  {"c-empty-name", "Empty", false},
        {"d-junk", "d-junk", false},       {"e-nothing", "e-nothing", false}, {"f-gif", "Gif", true},
        {"g-json-junk", "g-json-junk", false}, {"h-junk-preview", "Junk", false}, {"i-cut-jpeg", "i-cut-jpeg", false},
    };
    // Items are compared with the order this call returns, so the test assumes no order of its
    // own. The size check proves that nine folders count and .cache does not.
    const Names order = lv::ListSubfolders(root.path());
    ASSERT_EQ(order.size(), std::size(expected));

    FillCatalog(root.path());
    EXPECT_EQ(webList_.ElementCount(), 3);
    ASSERT_EQ(webList_.ItemCount(), static_cast<int>(order.size()));
    for (int n = 1; n <= webList_.ItemCount(); ++n) {
        const std::string folder = webList_.ItemText(n, 3);
        SCOPED_TRACE(folder);
        EXPECT_EQ(folder, order[static_cast<size_t>(n - 1)]);
        auto c = std::find_if(std::begin(expected), std::end(expected), [&](const CatalogCase& e) { return e.folder == folder; });
        ASSERT_NE(c, std::end(expected));
        // The title that comes out of a junk JSON is left open, but its picture must still be 0.
        if (folder != "g-json-junk") {
            EXPECT_EQ(webList_.ItemText(n, 2), c->title);
        }
        const int picture = webList_.ItemPicture(n, 1);
        if (folder == "i-cut-jpeg") {
            // Half a JPEG may decode to part of a picture or to none; either is fine.
            EXPECT_TRUE(picture == 0 || tk::PictureSize(picture).cx > 0);
        } else if (c->picture) {
            EXPECT_GT(tk::PictureSize(picture).cx, 0);
        } else {
            EXPECT_EQ(picture, 0);
        }
    }
    // Every folder's preview went to the image list, good or bad.
    EXPECT_EQ(images_.Count(), static_cast<int>(order.size()));
    Show();  // junk pictures must paint as nothing, not crash
}

// The folder weidong is never created under the temporary directory. The three elements must be
// set up all the same, with no items.
TEST_F(LibraryLists, MissingCatalogRootStillLaysOutTheList) {
    lvtest::TempDirectory run;
    FillCatalog(run / "weidong");
    EXPECT_EQ(webList_.ElementCount(), 3);
    EXPECT_EQ(webList_.ItemCount(), 0);
}

// The title's white (its dark shadow and the dark veil under it are not counted).
bool IsTitleInk(COLORREF c) {
    // Counts a pixel as title when its channels lie within 40 of each other and red is above 200.
    // White has a spread of 0 and passes; the picture's RGB(220, 30, 30) has 190 and does not.
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) < 40 && r > 200;
}

TEST_F(LibraryLists, ItemShowsPictureInItsCellAndOneWhiteTitleLineAtTheTopOfItsBand) {
    lvtest::TempDirectory root;
    // The title is a long run of letters with one space, so a text that wrapped would have a place
    // to break and would leave ink below the first line.
    lvtest::MakeTree(root.path(), {
        {"w\\project.json", "{\"title\" : \"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW WWWWWWWWWW\", \"preview\" : \"p.png\"}"},
        {"w\\p.png", lvtest::EncodeImage(300, 300, RGB(220, 30, 30), "image/png")},
    });
    FillCatalog(root.path());
    ASSERT_EQ(webList_.ItemCount(), 1);
    Show();
    // ItemRect is relative to the list's client area. Its corner is turned into screen coordinates
    // once, and at() then takes offsets within the cell.
    RECT cell = webList_.ItemRect(1);
    POINT origin{cell.left, cell.top};
    ClientToScreen(webList_.hwnd(), &origin);
    auto at = [&](int x, int y) { return lvtest::ScreenPixel(origin.x + x, origin.y + y); };
    const COLORREF red = RGB(220, 30, 30);

    EXPECT_TRUE(lvtest::ColourNear(at(80, 60), red, 30));
    EXPECT_TRUE(lvtest::ColourNear(at(20, 20), red, 30));
    EXPECT_TRUE(lvtest::ColourNear(at(150, 100), red, 30));
    EXPECT_FALSE(lvtest::ColourNear(at(2, 80), red, 60)) << "picture starts at x 5";
    EXPECT_FALSE(lvtest::ColourNear(at(80, 158), red, 60)) << "picture ends at y 155";

    // left and right start outside the cell, so that a title with no ink also fails the centring
    // check: (1000 - 1) / 2 - 80 is 419.
    int inkInBand = 0, inkBelowLine = 0, inkAbove = 0, left = 1000, right = -1;
    bool nearTitleWhite = false;
    // Clear of the picture's rounded corners, where the list's white ground shows.
    for (int y = 100; y < 155; ++y) {
        for (int x = 14; x < 146; ++x) {
            COLORREF c = at(x, y);
            if (!IsTitleInk(c)) continue;
            // Rows 100 to 129 lie above the band, 130 to 147 hold the one line, and 148 to 154
            // would show a second.
            if (y < 130) ++inkAbove;
            else if (y < 148) ++inkInBand, left = std::min(left, x), right = std::max(right, x);
            else ++inkBelowLine;
            if (lvtest::ColourNear(c, RGB(255, 255, 255), 24)) nearTitleWhite = true;
        }
    }
    lvtest::SaveScreenshot("library-item-layout");
    EXPECT_GT(inkInBand, 30) << "title drawn in the band at y 130";
    EXPECT_EQ(inkAbove, 0) << "nothing above the band";
    EXPECT_EQ(inkBelowLine, 0) << "one line, not wrapped";
    EXPECT_TRUE(nearTitleWhite) << "title colour 255, 255, 255";
    // The band runs from x 5 to 155, so its middle is 80. Ink across the whole scan, 14 to 145,
    // gives 79 and passes.
    EXPECT_LT(std::abs((left + right) / 2 - 80), 8) << "centred across the 150-pixel band";
}

TEST_F(LibraryLists, SampleLibraryFillsBothLists) {
    const std::string dist = lvtest::DistDirectory();
    ASSERT_TRUE(lvtest::FileExists(dist + "\\weidong\\aurora\\project.json")) << "scripts/make-samples.sh has not run";
    lv::FillVideoList(videoList_, dist);
    FillCatalog(dist + "\\weidong");

    const Names clips = VideoItems();
    const Names samples = {"cells.avi", "aurora-loop.mkv", "\xBA\xA3\xC0\xCB Waves.mp4", "bubbles.webm"};
    // Each search starts where the last hit was, so the samples must come in this order, though
    // other clips may stand between them. A missing one leaves the position alone and the rest are
    // still looked for.
    auto last = clips.begin();
    for (const std::string& clip : samples) {
        auto found = std::find(last, clips.end(), clip);
        EXPECT_NE(found, clips.end()) << clip;
        if (found != clips.end()) last = found;
    }
    std::vector<std::pair<std::string, std::string>> web;
    for (int n = 1; n <= webList_.ItemCount(); ++n) {
        web.emplace_back(webList_.ItemText(n, 3), webList_.ItemText(n, 2));
        EXPECT_GT(tk::PictureSize(webList_.ItemPicture(n, 1)).cx, 0) << webList_.ItemText(n, 3);
    }
    // Sorted by folder name, so the comparison does not depend on the order of the items in the
    // list.
    std::sort(web.begin(), web.end());
    EXPECT_EQ(web, (std::vector<std::pair<std::string, std::string>>{
                       {"aurora", "\xBC\xAB\xB9\xE2 Aurora"},
                       {"bubbles", "Bubbles \xC5\xDD\xC5\xDD"},
                       {"follow", "\xB9\xE2\xB5\xE3 Follow"},
                       {"grid", "\xB7\xBD\xB8\xF1 Grid"},
                       {"ocean-waves", "ocean-waves"},
                       {"rain", "\xD3\xEA\xD2\xB9 Rainy Night"},
                       {"spectrum", "\xC6\xB5\xC6\xD7 Spectrum"},
                       {"\xD0\xC7\xBF\xD5 \xB1\xDA\xD6\xBD", "\xD0\xC7\xBF\xD5 Starry Sky"},
                   }));
    Show();
    EXPECT_TRUE(lvtest::SaveScreenshot("library-sample-lists"));
}

}  // namespace
