// Start-up restores the last wallpaper, the skin and the rotation interval from
// Settings.ini: the real program, the real video engine, a run directory made for each
// case. Each start costs seconds, so each case checks both what it restores and a skin.
#include <gtest/gtest.h>

#include "DesktopShellFixture.h"
#include "PanelDriver.h"
#include "ProgramFixture.h"
#include "settings/Settings.h"

namespace {

using namespace lvtest;

int WidthOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.right - r.left;
}

// A stored skin and rotation interval, and what the panel shows for them.
struct SavedSkin {
    const char* name;
    const char* skin;      // "皮肤", nullptr for none stored
    const char* colour;    // "颜色"
    std::vector<int> ticks;
    bool moves;
    COLORREF title;        // when still
    const char* interval;  // "更换间隔" as stored
    const char* box;       // and as the interval box shows it
};

const SavedSkin kNoSkin{};

struct RestoreCase {
    const char* name;
    const char* kind;        // "动态壁纸", nullptr for no settings file at all
    const char* last;        // "Catalog", relative to the run directory
    int panelWidth;
    bool videoSurfaceShown;
    bool videoPlays;         // the engine reports a picture: HostWindow shows frames
    SavedSkin skin = kNoSkin;
    bool withVideo = true;            // cells.avi in the video folder
    const char* savedLast = nullptr;  // "Catalog" written at start-up (a first start)
    const char* savedKind = nullptr;
};

class Restore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, FollowsTheSavedKindAndPath) {
    const RestoreCase& c = GetParam();
    // The wallpaper shows only behind a desktop's icons.
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    ProgramFixture program;
    const std::string run = program.runDirectory().path();
    MakeDirectories(run + "\\dongtai");
    if (c.withVideo) {
        ASSERT_TRUE(CopyFileA((DistDirectory() + "\\dongtai\\cells.avi").c_str(),
                              (run + "\\dongtai\\cells.avi").c_str(), FALSE));
    }
    MakeDirectories(run + "\\weidong\\sea");
    WriteFileBytes(run + "\\weidong\\sea\\index.html", "<body style='background:#08f'></body>");
    const std::string settings = run + "\\Settings.ini";
    if (c.kind) {
        lv::WriteProfileStringAtomic(settings, "Catalog", "动态壁纸", c.kind);
        lv::WriteProfileStringAtomic(settings, "Catalog", "Catalog", (run + "\\" + c.last).c_str());
    }
    const SavedSkin& skin = c.skin;
    if (skin.skin) {
        lv::WriteProfileStringAtomic(settings, "Catalog", "皮肤", skin.skin);
        lv::WriteProfileStringAtomic(settings, "Catalog", "颜色", skin.colour);
        lv::WriteProfileStringAtomic(settings, "Catalog", "更换间隔", skin.interval);
    }

    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panel, nullptr) << c.name;
    HWND host = PanelDriver(panel, copy->id).Host();
    ASSERT_NE(host, nullptr) << c.name;
    HWND videoSurface = FindControl(host, "外形框2");
    ASSERT_NE(videoSurface, nullptr) << c.name;

    EXPECT_EQ(WidthOf(panel), c.panelWidth) << c.name;
    // The skin shows a caption, so another process finds it by its published name only.
    EXPECT_NE(FindControl(panel, "窗口EX1"), nullptr) << c.name;
    EXPECT_EQ(IsWindowVisible(videoSurface) != FALSE, c.videoSurfaceShown) << c.name;
    EXPECT_TRUE(IsWindowVisible(host)) << c.name;
    if (c.videoPlays) {
        // cells.avi is bright and moving; away from the panel the screen is no longer black.
        EXPECT_TRUE(WaitUntil([] { return ScreenPixel(900, 400) != RGB(0, 0, 0); }, 20000)) << c.name;
        EXPECT_EQ(lv::ReadProfileString(settings, "Catalog", "动态壁纸", ""), "1");
    }
    if (c.savedLast) {
        EXPECT_EQ(lv::ReadProfileString(settings, "Catalog", "Catalog", ""), run + "\\" + c.savedLast) << c.name;
        EXPECT_EQ(lv::ReadProfileString(settings, "Catalog", "动态壁纸", ""), c.savedKind) << c.name;
        const char* list = std::string(c.savedKind) == "1" ? "超级列表框1" : "图标列表框EX1";
        PanelDriver driver(panel, copy->id);
        EXPECT_EQ(driver.Selection(list), 1) << c.name;
        if (list == std::string("超级列表框1")) {
            EXPECT_EQ(driver.MarkedItems(), std::vector<int>{1}) << c.name;
        }
    }
    SaveScreenshot(std::string("e2e-restore-") + c.name);

    if (!skin.skin) return;
    PanelDriver driver(panel, copy->id);
    EXPECT_EQ(SkinMoves(driver), skin.moves) << skin.name;
    if (!skin.moves) {
        EXPECT_TRUE(ColourNear(driver.SkinColour(), skin.title, 6)) << skin.name;
    }
    EXPECT_TRUE(SkinMenuShows(driver, skin.ticks)) << skin.name;
    EXPECT_EQ(driver.EditContent("编辑框EX1"), skin.box) << skin.name << ", stored interval " << skin.interval;
    SaveScreenshot(std::string("e2e-panel-skin-at-start-") + skin.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Restore,
    ::testing::Values(
        // A first start plays the first video, or shows the first web wallpaper when there
        // is no video, and saves it.
        RestoreCase{"no_settings", nullptr, nullptr, 436, true, true, kNoSkin, true, "dongtai\\cells.avi", "1"},
        RestoreCase{"no_settings_web_only", nullptr, nullptr, 844, false, false, kNoSkin, false,
                    "weidong\\sea\\index.html", "0"},
        // The path tells the kind (files of earlier builds); the layout follows the kind.
        RestoreCase{"video_path_web_kind", "0", "dongtai\\cells.avi", 844, true, true},
        RestoreCase{"web_path_video_kind", "1", "weidong\\sea\\index.html", 436, false, false},
        // With no desktop shell here the playing video's window covers the panel: no skin is read.
        RestoreCase{"saved_video", "1", "dongtai\\cells.avi", 436, true, true},
        RestoreCase{"saved_video_gone", "1", "dongtai\\gone.mp4", 436, true, false,
                    {"gradient", "1", "", {1}, true, 0, "7", "7"}},
        // Any other skin applies none: the black of a fresh panel, no tick.
        RestoreCase{"saved_web", "0", "weidong\\sea\\index.html", 844, false, false,
                    {"unknown", "7", "-1", {}, false, RGB(0, 0, 0), "0", "1"}},
        RestoreCase{"saved_web_gone", "0", "weidong\\gone\\index.html", 844, true, false,
                    {"black", "2", "-1", {2}, false, RGB(0, 0, 0), "5000", "1440"}},
        // Neither "1" nor "0": the video layout stays, the web branch restores.
        RestoreCase{"odd_kind_web_path", "x", "weidong\\sea\\index.html", 436, false, false,
                    {"own_green", "3", "-16744448", {3}, false, RGB(0, 128, 0), "abc", "10"}},
        RestoreCase{"web_path_one_piece", "0", "index.html", 844, true, false}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

}  // namespace
