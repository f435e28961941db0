/*
 * Starts the gallery program as a separate process and checks what a user would see, by reading
 * single screen pixels at known points, and what another program can find, by looking up controls
 * by name. SetUp waits for the windows and their first paints before any test reads a pixel.
 * Expected colours and positions come from the layout header or are fixed here. As pixels are read
 * from the screen itself, a window lying over the gallery would change the results.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GalleryLayout.h"
#include "ToolkitTest.h"

namespace {
using namespace lvtest;
namespace layout = lv::gallery;

constexpr COLORREF kAccent = RGB(37, 99, 235);
constexpr COLORREF kCard = RGB(255, 255, 255);

HWND TopLevelWithText(DWORD process, const std::string& text) {
    for (HWND window : TopLevelWindowsOf(process)) {
        char buffer[128] = {};
        GetWindowTextA(window, buffer, sizeof buffer);
        if (text == buffer && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// x and y count from the window's outer top-left corner, not from its client area.
POINT Inside(HWND window, int x, int y) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{r.left + x, r.top + y};
}

COLORREF PixelIn(HWND window, int x, int y) {
    POINT p = Inside(window, x, y);
    return ScreenPixel(p.x, p.y);
}

std::string Describe(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

class GalleryScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // The quotes keep a path with spaces in one piece.
        std::string command = "\"" + DistDirectory() + "\\tools\\toolkit-gallery.exe\" --open-menu --gif=" +
                              TestImagePath("frames114.gif");
        gallery = std::make_unique<Process>(StartProcess(command));
        ASSERT_NE(gallery->handle, nullptr);
        // The predicate stores frame as soon as the main window shows, even if the sample window
        // never follows, so TearDown can still close it.
        ASSERT_TRUE(WaitUntil([&] { return (frame = TopLevelWithText(gallery->id, "Lumivane toolkit gallery")) &&
                                           TopLevelWithText(gallery->id, "faded sample"); },
                              20000));
        Sleep(1500);  // first paints, and the compositor's blend of the faded sample
        // The result is ignored: the picture is for people, and a missing display variable should
        // not fail the test here.
        SaveScreenshot("toolkit-gallery");
    }
    // GoogleTest runs this even after a failed assertion in SetUp, so both members may still be
    // null. The window is asked to close first, and the process is killed only if it is still
    // running after five seconds.
    void TearDown() override {
        if (frame) PostMessageA(frame, WM_CLOSE, 0, 0);
        if (gallery && gallery->Wait(5000) == STILL_ACTIVE) gallery->Kill();
    }
    // Held by pointer because Process has no move assignment and the process starts only in SetUp.
    std::unique_ptr<Process> gallery;
    HWND frame = nullptr;
};

TEST_F(GalleryScreenshot, ShowsEveryControlWithItsStateAtKnownPoints) {
    // The title band wears the skin colour.
    const unsigned skin = layout::kSkinColour;
    // The layout writes colours as 0xRRGGBB, while a COLORREF has red in the lowest byte, so the
    // channels are taken apart and put together again: 0x2563EB gives RGB(37, 99, 235).
    COLORREF band = RGB((skin >> 16) & 255, (skin >> 8) & 255, skin & 255);
    COLORREF title = PixelIn(frame, 400, 5);
    EXPECT_TRUE(ColourNear(title, band, 4)) << Describe(title);

    // Ticked and unticked option boxes: the box's left edge, halfway down.
    HWND ticked = FindControl(frame, "开机自动启动");
    HWND unticked = FindControl(frame, "自动更换壁纸");
    ASSERT_NE(ticked, nullptr);
    ASSERT_NE(unticked, nullptr);
    RECT box{};
    GetClientRect(ticked, &box);
    // Both points use the height of the ticked control, so the two controls must be equally tall.
    COLORREF on = PixelIn(ticked, 4, box.bottom / 2), off = PixelIn(unticked, 4, box.bottom / 2);
    EXPECT_TRUE(ColourNear(on, kAccent, 10)) << Describe(on);
    EXPECT_TRUE(ColourNear(off, kCard, 10)) << Describe(off);

    // The selected item of the list box is filled; the others are not.
    HWND list = FindControl(frame, "超级列表框1");
    ASSERT_NE(list, nullptr);
    RECT listRect{};
    GetClientRect(list, &listRect);
    // Rows are 30 pixels high below a margin of 4 and items count from 1, so item 1 has its centre
    // at 19 and item 2 at 49.
    auto rowCentre = [](int item) { return 4 + (item - 1) * 30 + 15; };
    COLORREF selected = PixelIn(list, listRect.right - 24, rowCentre(layout::kSelectedItem));
    COLORREF other = PixelIn(list, listRect.right - 24, rowCentre(layout::kSelectedItem + 2));
    EXPECT_TRUE(ColourNear(selected, kAccent, 10)) << Describe(selected);
    EXPECT_TRUE(ColourNear(other, kCard, 10)) << Describe(other);

    // Item 1 shows the check-mark icon: a grey-blue tick in its 16 x 16 icon box.
    int darkest = 255 * 3;
    COLORREF tick = 0;
    // The 16 rows from 11 to 26 lie around the first row's centre of 19.
    for (int y = 11; y < 27; ++y) {
        for (int x = 12; x < 28; ++x) {
            COLORREF c = PixelIn(list, x, y);
            int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
            if (sum < darkest) darkest = sum, tick = c;
        }
    }
    EXPECT_TRUE(ColourNear(tick, RGB(88, 110, 140), 24)) << Describe(tick);
    COLORREF noIcon = PixelIn(list, 20, rowCentre(2));
    EXPECT_TRUE(ColourNear(noIcon, kCard, 6)) << "item 2 has no icon: " << Describe(noIcon);

    // An opaque and a half-faded sample window over the known ground.
    HWND opaque = TopLevelWithText(gallery->id, "opaque sample");
    HWND faded = TopLevelWithText(gallery->id, "faded sample");
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(faded, nullptr);
    const unsigned sample = layout::kSampleColour;
    COLORREF sampleColour = RGB((sample >> 16) & 255, (sample >> 8) & 255, sample & 255);
    // Used as it stands, without swapping channels, so this constant must already be a COLORREF.
    COLORREF ground = layout::kBackdropColour;
    // At half opacity each channel is the mean of the two: 200 over 100 gives 150. The wider
    // tolerance of 8 leaves room for the compositor's rounding.
    COLORREF half = RGB((GetRValue(sampleColour) + GetRValue(ground)) / 2,
                        (GetGValue(sampleColour) + GetGValue(ground)) / 2,
                        (GetBValue(sampleColour) + GetBValue(ground)) / 2);
    COLORREF opaqueBand = PixelIn(opaque, 150, 5), fadedBand = PixelIn(faded, 150, 5);
    EXPECT_TRUE(ColourNear(opaqueBand, sampleColour, 4)) << Describe(opaqueBand);
    EXPECT_TRUE(ColourNear(fadedBand, half, 8)) << Describe(fadedBand) << " expected " << Describe(half);
    RECT backdrop = layout::kBackdrop;
    EXPECT_TRUE(ColourNear(ScreenPixel(backdrop.left + 10, backdrop.top + 10), ground, 4));
}

TEST_F(GalleryScreenshot, EveryControlIsFoundByNameFromAnotherProcess) {
    // Controls without a caption show their name as window text.
    for (const char* name : {"窗口EX1", "超级列表框1", "图标列表框EX1", "图片框EX1", "选色板EX1", "音量",
                             "编辑框EX1", "时钟1"}) {
        SCOPED_TRACE(name);
        // The gallery is another process, so FindControl cannot use the name pointer here and has
        // to match the atom or the window text.
        HWND control = FindControl(frame, name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(GetWindowLongA(control, GWL_STYLE) & WS_CHILD) << "not a child window";
    }
    // Captioned controls show the caption; their name is a global atom beside it.
    struct Captioned { const char* caption; const char* name; };
    for (Captioned c : {Captioned{"开机自动启动", "选择框1"}, Captioned{"暂停", "按钮1"},
                        Captioned{"动态壁纸", "单选框EX1"}, Captioned{"按钮与选项", "分组框EX3"},
                        Captioned{"宋体 12 号字", "标签EX1"}}) {
        SCOPED_TRACE(c.name);
        HWND control = FindControl(frame, c.caption);
        ASSERT_NE(control, nullptr);
        // The property value is the atom number itself, not a pointer, so it means the same in
        // this process.
        auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(control, "LvNameAtom")));
        char name[256] = {};
        // Zero means that the property is missing, and there would be no name to look up.
        ASSERT_NE(atom, 0);
        GlobalGetAtomNameA(atom, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

}  // namespace
