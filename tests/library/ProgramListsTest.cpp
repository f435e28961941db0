/*
 * Runs the real program against a prepared run directory and judges it from outside, by its
 * windows, its screen pixels and its exit code. Each test lays down the files first, then starts
 * the program, waits for the panel and finally posts WM_CLOSE to it. Controls are found by name,
 * and their rectangles are compared in the panel's client coordinates.
 */
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "base/GdiPlus.h"

namespace {

using namespace lvtest;

RECT RectInParent(HWND control, HWND parent) {
    RECT r{};
    GetWindowRect(control, &r);
    // A RECT has the layout of two POINTs, so both corners are converted in one call; the null
    // source window stands for screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Counts the points of a coarse grid over a window that show the colour.
int PointsOfColour(HWND window, COLORREF colour) {
    RECT r{};
    GetWindowRect(window, &r);
    int found = 0;
    // A 670 by 600 list gives 67 x 60 = 4020 sample points. They are read from the screen, so
    // anything lying over the window would be sampled instead.
    for (int y = r.top; y < r.bottom; y += 10)
        for (int x = r.left; x < r.right; x += 10)
            if (ColourNear(ScreenPixel(x, y), colour, 30)) ++found;
    return found;
}

TEST(ProgramLists, PanelFillsBothListsFromItsRunDirectory) {
    lv::StartGdiPlus();
    ProgramFixture program;
    const RunDirectoryFixture& run = program.runDirectory();
    MakeTree(run / "dongtai", {{"b.mp4"}, {"a.avi"}, {"c.mkv"}});
    const COLORREF red = RGB(220, 30, 30);
    MakeTree(run / "weidong", {{"red\\index.html", "<html></html>"},
                               {"red\\preview.jpg", EncodeImage(480, 270, red, "image/jpeg")}});

    HWND panel = program.StartAndWaitForPanel();
    ASSERT_NE(panel, nullptr);
    struct Place { const char* name; RECT rect; } places[] = {
        {"超级列表框1", {170, 52, 170 + 262, 52 + 600}},
        {"图标列表框EX1", {434, 52, 434 + 670, 52 + 600}},
        {"标签EX1", {40, 424, 40 + 72, 424 + 72}},
        {"标签EX4", {40, 544, 40 + 72, 544 + 56}},
    };
    HWND webList = nullptr;
    for (const Place& p : places) {
        HWND control = FindControl(panel, p.name);
        ASSERT_NE(control, nullptr) << p.name;
        RECT r = RectInParent(control, panel);
        EXPECT_TRUE(EqualRect(&r, &p.rect)) << p.name << " at " << r.left << ", " << r.top << " " << r.right - r.left
                                            << " x " << r.bottom - r.top;
        if (std::string(p.name) == "图标列表框EX1") webList = control;
    }
    // The start-up leaves the panel in its 436-pixel video layout; widen it to see both.
    SetWindowPos(panel, HWND_TOPMOST, 0, 0, 1107, 656, SWP_NOMOVE);
    // The web list ends at 434 + 670 = 1104, just inside the 1107-pixel width. Its preview may
    // appear some time after the panel does, hence the polling.
    EXPECT_TRUE(WaitUntil([&] { return PointsOfColour(webList, red) > 50; }, 10000))
        << "the preview of weidong\\red shows in the web list";
    EXPECT_TRUE(SaveScreenshot("library-program-lists"));

    PostMessageA(panel, WM_CLOSE, 0, 0);
}

// Closing the panel while a thousand previews are still decoding: the workers are
// stopped and joined on the way out and the program ends normally.
TEST(ProgramLists, ClosingWhilePreviewsDecodeEndsCleanly) {
    lv::StartGdiPlus();
    ProgramFixture program;
    const RunDirectoryFixture& run = program.runDirectory();
    MakePreviewFolders(run / "weidong", 1000, "wall %d", EncodeImage(1920, 1080, RGB(60, 140, 220), "image/jpeg", true));
    Process* process = nullptr;
    HWND panel = program.StartAndWaitForPanel(&process);
    ASSERT_NE(panel, nullptr);
    // Posted as soon as the panel is found, with no wait for the lists, so that decoding is still
    // under way.
    PostMessageA(panel, WM_CLOSE, 0, 0);
    // A process that outlasts the wait reports STILL_ACTIVE (259), so comparing with 0 catches a
    // hang as well as a crash.
    const DWORD exitCode = process->Wait(30000);
    EXPECT_EQ(exitCode, 0u) << "ended normally, not by a crash and not still running";
}

}  // namespace
