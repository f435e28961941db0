// The control panel driven by hand: the real program inside the desktop stand-in, real
// clicks and keys, the real video engine and browser.
#include <gtest/gtest.h>

#include <algorithm>

#include "PanelDriver.h"
#include "ToolkitTest.h"

namespace {

using namespace lvtest;

const std::vector<int> kNone;

struct Place {
    const char* name;
    int x, y, width, height;  // inside the panel's client area
};

// The designed places; controls of a group sit at the group's place plus their own.
constexpr Place kVideoLayoutPlaces[] = {
    {"分组框EX3", 8, 34, 160, 112},     {"按钮2", 14, 58, 75, 32},        {"按钮1", 89, 58, 75, 32},
    {"标签EX3", 11, 91, 48, 26},        {"音量", 46, 90, 118, 26},        {"选择框1", 18, 116, 120, 24},
    {"分组框EX1", 8, 146, 160, 94},     {"单选框EX1", 40, 174, 96, 24},   {"单选框EX2", 40, 205, 96, 24},
    {"按钮3", 29, 234, 120, 32},        {"分组框EX2", 8, 272, 160, 96},   {"选择框2", 20, 305, 120, 24},
    {"标签EX2", 16, 336, 104, 26},      {"编辑框EX1", 116, 338, 46, 24},  {"超级列表框1", 170, 52, 262, 600},
    {"图标列表框EX1", 434, 52, 670, 600}, {"标签EX1", 40, 424, 72, 72},   {"标签EX4", 40, 544, 72, 56},
};

struct Caption {
    const char* name;
    const char* text;
};
constexpr Caption kCaptions[] = {
    {"分组框EX3", "动态壁纸设置"}, {"标签EX3", "音量："},        {"选择框1", "开机自动启动"},
    {"按钮1", "暂停"},             {"按钮2", "刷新目录"},        {"分组框EX1", "壁纸类型"},
    {"单选框EX1", "动态壁纸"},     {"单选框EX2", "微动态壁纸"},  {"按钮3", "更换背景"},
    {"分组框EX2", "壁纸自动更换"}, {"选择框2", "自动更换壁纸"},  {"标签EX2", "更换间隔（分）："},
};

RECT RectInPanel(PanelDriver& panel, const std::string& name) {
    RECT r{};
    GetWindowRect(panel.Control(name), &r);
    MapWindowPoints(nullptr, panel.panel(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND FocusedWindowOf(HWND panel) {
    GUITHREADINFO info{sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(panel, nullptr), &info);
    return info.hwndFocus;
}

bool IsOrHolds(HWND control, HWND focused) { return control && (control == focused || IsChild(control, focused)); }

constexpr char kSeaPage[] = "<!DOCTYPE html><body style='margin:0;height:100vh;background:rgb(40,170,200)'></body>";
constexpr COLORREF kSea = RGB(40, 170, 200);

void ShiftTab(PanelDriver& panel) {
    INPUT shift[2]{};
    shift[0].type = shift[1].type = INPUT_KEYBOARD;
    shift[0].ki.wVk = shift[1].ki.wVk = VK_SHIFT;
    shift[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &shift[0], sizeof shift[0]);
    panel.Key(VK_TAB);
    SendInput(1, &shift[1], sizeof shift[1]);
    Settle(50);
}

// From the focus a fresh start leaves: item 1 of the video list is blue and plays, item 2 green.
void TabMovesTheFocusAndKeysPressWhatHasIt(RunningPanel& program) {
    PanelDriver& panel = program.panel();

    // Tab walks the controls in their order; Shift+Tab walks back.
    const char* order[] = {"按钮2", "按钮1", "音量", "选择框1", "单选框EX1", "单选框EX2", "按钮3", "选择框2", "编辑框EX1",
                           "超级列表框1"};
    for (const char* name : order) {
        panel.Key(VK_TAB);
        EXPECT_TRUE(IsOrHolds(panel.Control(name), FocusedWindowOf(panel.panel()))) << name;
    }
    SaveScreenshot("e2e-panel-focus-ring-list");
    // Arrow keys move in the list, each step plays and ticks its item.
    panel.Key(VK_DOWN);
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == 2; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(WallpaperPixel(), RGB(0, 0xC0, 0), 40); }, 15000));
    panel.Key(VK_UP);
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(WallpaperPixel(), RGB(0, 0, 0xE0), 40); }, 15000));
    EXPECT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{1}; }, 5000));
    panel.Key(VK_DOWN);
    EXPECT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{2}; }, 5000));
    SaveScreenshot("e2e-panel-tick-on-highlight");

    // Back to the volume slider: the arrows move it and the setting follows.
    for (int i = 0; i < 7; ++i) ShiftTab(panel);
    ASSERT_TRUE(IsOrHolds(panel.Control("音量"), FocusedWindowOf(panel.panel())));
    panel.Key(VK_RIGHT);
    panel.Key(VK_RIGHT);
    EXPECT_EQ(panel.SliderPosition(), 2);
    EXPECT_TRUE(WaitUntil([&] { return SavedSetting(program.run(), "音量") == "2"; }, 3000));

    // Space presses the focused box.
    panel.Key(VK_TAB);
    panel.Key(VK_SPACE);
    EXPECT_TRUE(panel.Ticked("选择框1"));
    panel.Key(VK_SPACE);
    EXPECT_FALSE(panel.Ticked("选择框1"));
    SaveScreenshot("e2e-panel-focus-ring-box");

    // Enter presses the focused button: back over the slider to "按钮1".
    for (int i = 0; i < 2; ++i) ShiftTab(panel);
    ASSERT_TRUE(IsOrHolds(panel.Control("按钮1"), FocusedWindowOf(panel.panel())));
    panel.Key(VK_RETURN);
    EXPECT_EQ(panel.Caption("按钮1"), "播放");
    panel.Key(VK_RETURN);
    EXPECT_EQ(panel.Caption("按钮1"), "暂停");
}

// One start: the defaults are read before anything is touched and the first video plays,
// then the keys walk the controls from the focus a start leaves, then the skin menu and
// the layouts.
TEST(PanelFirstStart, PlaysTheFirstVideoShowsTheDefaultsAndEveryControlAtItsPlaceAndKeysWalkTheControls) {
    RunningPanel program;
    program.AddClip("blue.mp4");
    program.AddClip("green.mp4");
    program.AddWebWallpaper("sea", kSeaPage);
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();

    EXPECT_EQ(panel.Width(), 436);
    EXPECT_TRUE(panel.Ticked("单选框EX1"));
    EXPECT_FALSE(panel.Ticked("单选框EX2"));
    EXPECT_EQ(panel.SliderPosition(), 0);
    EXPECT_FALSE(panel.Ticked("选择框1"));
    EXPECT_FALSE(panel.Ticked("选择框2"));
    EXPECT_EQ(panel.EditContent("编辑框EX1"), "10");
    EXPECT_EQ(panel.ItemCount("超级列表框1"), 2);
    EXPECT_TRUE(ColourNear(panel.SkinColour(), RGB(0, 0, 0), 6)) << "not the black skin";
    // With no settings file the first video plays, ticked and saved.
    EXPECT_EQ(panel.Selection("超级列表框1"), 1);
    EXPECT_EQ(panel.MarkedItems(), std::vector<int>{1});
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(WallpaperPixel(), RGB(0, 0, 0xE0), 40); }, 15000))
        << "the first video does not play";
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), program.Dongtai() + "\\blue.mp4");
    EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "1");

    for (const Place& p : kVideoLayoutPlaces) {
        ASSERT_NE(panel.Control(p.name), nullptr) << p.name;
        RECT r = RectInPanel(panel, p.name);
        EXPECT_EQ(r.left, p.x) << p.name;
        EXPECT_EQ(r.top, p.y) << p.name;
        EXPECT_EQ(r.right - r.left, p.width) << p.name;
        EXPECT_EQ(r.bottom - r.top, p.height) << p.name;
        EXPECT_TRUE(IsWindowVisible(panel.Control(p.name))) << p.name;
    }
    for (const Caption& c : kCaptions) EXPECT_EQ(panel.Caption(c.name), c.text) << c.name;
    SaveScreenshot("e2e-panel-video-layout");

    TabMovesTheFocusAndKeysPressWhatHasIt(program);
    if (HasFatalFailure()) return;

    // The black skin carries the tick in the skin menu.
    OpenSkinMenu(panel);
    ASSERT_NE(OpenMenuOf(program.processId()), nullptr);
    PumpMessages(100);
    EXPECT_TRUE(MenuShowsTicks(program.processId(), {2}));
    SaveScreenshot("e2e-panel-skin-menu");
    panel.Key(VK_ESCAPE);

    panel.Click("单选框EX2");
    EXPECT_TRUE(WaitUntil([&] { return panel.Width() == 844; }, 3000));
    SaveScreenshot("e2e-panel-web-layout");

    // The layout button leaves the saved kind to the wallpaper that shows: a video.
    EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "1") << "the layout button saved a kind";
    // No browser engine here, so it is never reported: a click on a web wallpaper
    // changes nothing, not even the saved kind.
    ASSERT_EQ(panel.ItemCount("图标列表框EX1"), 1);
    const std::string playing = SavedSetting(program.run(), "Catalog");
    EXPECT_EQ(playing, program.Dongtai() + "\\green.mp4") << "the keys played the green clip";
    panel.ClickItem("图标列表框EX1", 1);
    PumpMessages(500);
    EXPECT_EQ(panel.Selection("图标列表框EX1"), 0);
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), playing);
    EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "1");
    EXPECT_TRUE(IsWindowVisible(panel.VideoSurface()));

    panel.Click("单选框EX1");
    EXPECT_TRUE(WaitUntil([&] { return panel.Width() == 436; }, 3000));
}

constexpr COLORREF kRed = RGB(0xE0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 0xC0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xE0);

bool WallpaperShows(COLORREF colour) {
    return WaitUntil([&] { return ColourNear(WallpaperPixel(), colour, 40); }, 30000);
}

// A moving picture changes between two looks at the wallpaper; a paused one does not.
bool WallpaperMoves() {
    const int x = GetSystemMetrics(SM_CXSCREEN) - 500, y = GetSystemMetrics(SM_CYSCREEN) - 400;
    unsigned long long before = AreaChecksum(x, y, 300, 200);
    PumpMessages(700);
    return AreaChecksum(x, y, 300, 200) != before;
}

std::string VideoPath(const RunningPanel& program, const char* name) { return program.Dongtai() + "\\" + name; }

// One program for the cases that need no first start of their own; each case sets
// back what it relies on, so they run in any order.
class PanelOnOneStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = new RunningPanel;
        // Listed by name: 1 blue, 2 broken, 3 green, 4 moving, 5 moving2, 6 red.
        for (const char* clip : {"red.mp4", "green.mp4", "blue.mp4", "broken.mp4", "moving.mp4"}) shared_->AddClip(clip);
        shared_->AddClip("moving.mp4", "moving2.mp4");
        shared_->AddWebWallpaper("sea", kSeaPage);
        started_ = shared_->Start();
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started_) << "the program did not start";
        // The video layout, then no settings file, behind the program's back: a case reads
        // back only what its own clicks wrote.
        shared_->panel().Focus();
        shared_->panel().Click("单选框EX1");
        ASSERT_TRUE(WaitUntil([] { return shared_->panel().Width() == 436; }, 3000));
        const std::string settings = shared_->run() / "Settings.ini";
        DeleteFileA(settings.c_str());
        ASSERT_FALSE(FileExists(settings));
    }
    static RunningPanel* shared_;
    static bool started_;
};
RunningPanel* PanelOnOneStart::shared_ = nullptr;
bool PanelOnOneStart::started_ = false;

TEST_F(PanelOnOneStart, VideoListClicksPlayAndMarkDoubleClicksOnlyPlayAndThePauseCaptionFollowsThePlayer) {
    RunningPanel& program = *shared_;
    PanelDriver& panel = program.panel();
    // The broken clip is broken again, whatever ran before; nothing is playing it.
    ASSERT_TRUE(CopyFileA(PanelClip("broken.mp4").c_str(), VideoPath(program, "broken.mp4").c_str(), FALSE));
    panel.Click("按钮2");
    ASSERT_EQ(panel.ItemCount("超级列表框1"), 6);

    // A click selects, plays and marks.
    panel.ClickItem("超级列表框1", 6);
    EXPECT_EQ(panel.Selection("超级列表框1"), 6);
    EXPECT_TRUE(WallpaperShows(kRed)) << "the red clip does not show";
    EXPECT_EQ(panel.MarkedItems(), std::vector<int>{6});
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), VideoPath(program, "red.mp4"));
    EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "1");
    SaveScreenshot("e2e-panel-video-red");

    // A video that fails to open takes the selection but no tick.
    panel.ClickItem("超级列表框1", 2);
    EXPECT_EQ(panel.Selection("超级列表框1"), 2);
    EXPECT_EQ(panel.MarkedItems(), kNone);

    // A double-click plays the selected video and leaves the ticks as they are.
    ASSERT_TRUE(CopyFileA(PanelClip("green.mp4").c_str(), VideoPath(program, "broken.mp4").c_str(), FALSE));
    panel.DoubleClickItem("超级列表框1", 2);
    EXPECT_TRUE(WallpaperShows(kGreen)) << "the double-clicked video does not play";
    EXPECT_EQ(panel.MarkedItems(), kNone);
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), VideoPath(program, "broken.mp4"));

    // Refresh keeps the tick on the playing video.
    panel.ClickItem("超级列表框1", 3);
    EXPECT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{3}; }, 5000));
    panel.Click("按钮2");
    EXPECT_EQ(panel.MarkedItems(), std::vector<int>{3});
    EXPECT_EQ(panel.Selection("超级列表框1"), 3);

    // Pause, choose another video, click: the caption always says what a click does.
    panel.ClickItem("超级列表框1", 4);
    ASSERT_TRUE(WaitUntil([] { return !ColourNear(WallpaperPixel(), kGreen, 40); }, 15000));
    EXPECT_TRUE(WaitUntil(WallpaperMoves, 10000)) << "the moving clip does not play";
    EXPECT_EQ(panel.Caption("按钮1"), "暂停");
    panel.Click("按钮1");
    EXPECT_EQ(panel.Caption("按钮1"), "播放");
    PumpMessages(500);
    EXPECT_FALSE(WallpaperMoves()) << "a click on 暂停 did not pause";
    panel.ClickItem("超级列表框1", 5);
    EXPECT_TRUE(WaitUntil([&] { return panel.Caption("按钮1") == "暂停"; }, 5000));
    EXPECT_TRUE(WaitUntil(WallpaperMoves, 10000)) << "the new video does not play";
    panel.Click("按钮1");
    EXPECT_EQ(panel.Caption("按钮1"), "播放");
    PumpMessages(500);
    EXPECT_FALSE(WallpaperMoves()) << "the first click after a new video did not pause it";
    panel.Click("按钮1");
    EXPECT_EQ(panel.Caption("按钮1"), "暂停");
    EXPECT_TRUE(WaitUntil(WallpaperMoves, 5000)) << "播放 did not play";
}

// "更换背景" in the video layout: one step of the rotation, and the tick goes along.
TEST_F(PanelOnOneStart, TheChangeButtonPlaysAndTicksTheNextVideoAndWrapsAround) {
    RunningPanel& program = *shared_;
    PanelDriver& panel = program.panel();
    ASSERT_EQ(panel.ItemCount("超级列表框1"), 6);
    struct Step {
        int from, to;
        const char* saved;
    };
    for (const Step& step : {Step{3, 4, "moving.mp4"}, Step{6, 1, "blue.mp4"}}) {
        panel.ClickItem("超级列表框1", step.from);
        ASSERT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{step.from}; }, 5000));
        panel.Click("按钮3");
        EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == step.to; }, 3000)) << step.from;
        EXPECT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{step.to}; }, 5000)) << step.from;
        EXPECT_EQ(SavedSetting(program.run(), "Catalog"), VideoPath(program, step.saved));
    }
    EXPECT_TRUE(WallpaperShows(kBlue));
}

BOOL CALLBACK CollectVisible(HWND w, LPARAM p) {
    if (IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
}

std::vector<HWND> VisibleTopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

TEST(PanelWebList, AClickShowsThePageAndTheFolderMenuOpensTheFolder) {
    RunningPanel program(true);
    program.AddWebWallpaper("sea", kSeaPage);
    program.AddWebWallpaper("gone", kSeaPage);
    program.AddClip("blue.mp4");
    program.AddClip("red.mp4");
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 30000)) << "the browser never came";

    panel.ClickItem("超级列表框1", 2);
    ASSERT_TRUE(WallpaperShows(kRed));
    panel.Click("单选框EX2");
    ASSERT_TRUE(WaitUntil([&] { return panel.Width() == 844; }, 3000));
    ASSERT_EQ(panel.ItemCount("图标列表框EX1"), 2);
    // Folders come in the file system's order: find the sea.
    int sea = 0;
    for (int item = 1; item <= 2 && !sea; ++item) {
        panel.ClickItem("图标列表框EX1", item);
        if (WaitUntil([&] { return SavedSetting(program.run(), "Catalog").find("\\sea\\") != std::string::npos; }, 1000))
            sea = item;
    }
    ASSERT_NE(sea, 0);
    EXPECT_EQ(panel.Selection("图标列表框EX1"), sea);
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), program.Weidong() + "\\sea\\index.html");
    EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "0");
    EXPECT_FALSE(IsWindowVisible(panel.VideoSurface()));
    EXPECT_TRUE(WallpaperShows(kSea)) << "the page does not show";
    EXPECT_EQ(panel.MarkedItems(), std::vector<int>{2}) << "the video list keeps its tick";
    SaveScreenshot("e2e-panel-web-page");

    // "更换背景" in the web layout: the next web wallpaper, the first after the last.
    const char* folders[] = {"", "", ""};
    folders[sea] = "sea";
    folders[3 - sea] = "gone";
    for (int next : {3 - sea, sea}) {
        panel.Click("按钮3");
        EXPECT_TRUE(WaitUntil([&] { return panel.Selection("图标列表框EX1") == next; }, 3000));
        EXPECT_EQ(SavedSetting(program.run(), "Catalog"),
                  program.Weidong() + "\\" + folders[next] + "\\index.html");
        EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "0");
    }
    EXPECT_TRUE(WallpaperShows(kSea));

    // The closed video's file can go; a refresh then marks nothing.
    ASSERT_TRUE(DeleteFileA(VideoPath(program, "red.mp4").c_str()));
    panel.Click("单选框EX1");
    panel.Click("按钮2");
    EXPECT_EQ(panel.ItemCount("超级列表框1"), 1);
    EXPECT_EQ(panel.MarkedItems(), kNone);
    EXPECT_EQ(panel.Selection("超级列表框1"), 0);
    panel.Click("单选框EX2");
    ASSERT_TRUE(WaitUntil([&] { return panel.Width() == 844; }, 3000));

    // The folder menu opens a folder window; on a folder that is gone it opens nothing.
    int gone = 3 - sea;
    for (int item : {sea, gone}) {
        if (item == gone) RemoveTree(program.Weidong() + "\\gone");
        std::vector<HWND> before = VisibleTopLevelWindows();
        panel.ClickItem("图标列表框EX1", item, true);
        ASSERT_TRUE(WaitUntil([&] { return OpenMenuOf(program.processId()) != nullptr; }, 5000));
        ClickMenuItem(program.processId(), 1);
        panel.Idle();
        HWND opened = nullptr;
        WaitUntil([&] {
            for (HWND w : VisibleTopLevelWindows()) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner != program.processId() && std::find(before.begin(), before.end(), w) == before.end()) opened = w;
            }
            return opened != nullptr;
        }, item == sea ? 20000 : 4000);
        if (item == sea) {
            EXPECT_NE(opened, nullptr) << "no folder window opened";
            SaveScreenshot("e2e-panel-folder-window");
        } else {
            EXPECT_EQ(opened, nullptr) << "a folder that is gone opened a window";
        }
        if (opened) {
            PostMessageA(opened, WM_CLOSE, 0, 0);
            WaitUntil([&] { return !IsWindow(opened); }, 5000);
        }
    }
}

// Wallpapers shared by others name their page in project.json, also in a sub-folder.
TEST(PanelWebList, ATileShowsThePageItsProjectNamesAndTheNextStartShowsItAgain) {
    constexpr COLORREF kClock = RGB(200, 120, 30), kTint = RGB(30, 60, 220);
    RunningPanel program(true);
    // Listed by name: clock, deep, nopage, out.
    program.AddWebWallpaper("clock", kSeaPage);
    WriteFileBytes(program.Weidong() + "\\clock\\project.json", R"({"title":"Clock","file":"clock.html"})");
    WriteFileBytes(program.Weidong() + "\\clock\\clock.html",
                   "<!DOCTYPE html><body style='margin:0;height:100vh;background:rgb(200,120,30)'></body>");
    // Its properties come from the folder's own project.json, one level above the page.
    MakeDirectories(program.Weidong() + "\\deep\\src");
    WriteFileBytes(program.Weidong() + "\\deep\\project.json",
                   R"({"title":"Deep","file":"src/page.html","general":{"properties":{"tint":{"type":"color","value":"30 60 220"}}}})");
    WriteFileBytes(program.Weidong() + "\\deep\\src\\page.html", R"(<!DOCTYPE html><body style="margin:0;height:100vh"><script>
window.wallpaperPropertyListener = { applyUserProperties: function (p) {
  var c = p.tint.value.split(' ').map(function (v) { return Math.round(v * 255); });
  document.body.style.background = 'rgb(' + c.join(',') + ')';
} };</script></body>)");
    program.AddWebWallpaper("nopage", kSeaPage);
    WriteFileBytes(program.Weidong() + "\\nopage\\project.json", R"({"title":"No page","file":"missing.html"})");
    program.AddWebWallpaper("out", kSeaPage);
    WriteFileBytes(program.Weidong() + "\\out\\project.json", R"({"title":"Out","file":"../clock/clock.html"})");
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 30000)) << "the browser never came";
    panel.Click("单选框EX2");
    ASSERT_TRUE(WaitUntil([&] { return panel.Width() == 844; }, 3000));
    ASSERT_EQ(panel.ItemCount("图标列表框EX1"), 4);

    panel.ClickItem("图标列表框EX1", 1);
    EXPECT_TRUE(WallpaperShows(kClock)) << "clock.html does not show";
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), program.Weidong() + "\\clock\\clock.html");
    SaveScreenshot("e2e-panel-web-named-page");
    panel.ClickItem("图标列表框EX1", 2);
    EXPECT_TRUE(WallpaperShows(kTint)) << "the page in a sub-folder does not show with its folder's properties";
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), program.Weidong() + "\\deep\\src\\page.html");
    SaveScreenshot("e2e-panel-web-page-in-sub-folder");

    // A page out of the folder is refused: the engine's page for a missing file, not the
    // other wallpaper's page.
    constexpr COLORREF kNotFound = RGB(0x1e, 0x2a, 0x38);
    const std::string log = program.run() / "Lumivane.log";
    panel.ClickItem("图标列表框EX1", 4);
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(log).find("../clock/clock.html leaves the folder") != std::string::npos; }, 5000))
        << "no log line names the refused page";
    EXPECT_TRUE(WallpaperShows(kNotFound)) << "the refused page does not show the engine's missing-file page";
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), program.Weidong() + "\\out\\..\\clock\\clock.html");
    SaveScreenshot("e2e-panel-web-page-refused");
    panel.ClickItem("图标列表框EX1", 1);
    EXPECT_TRUE(WallpaperShows(kClock));
    panel.ClickItem("图标列表框EX1", 3);
    EXPECT_TRUE(WallpaperShows(kNotFound)) << "the missing page does not show the engine's missing-file page";
    EXPECT_EQ(SavedSetting(program.run(), "Catalog"), program.Weidong() + "\\nopage\\missing.html");
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(log).find("nopage\\missing.html is missing") != std::string::npos; }, 5000))
        << "no log line names the missing page";

    // The next start shows the page saved.
    program.WriteSettings({{"Catalog", program.Weidong() + "\\deep\\src\\page.html"}});
    ASSERT_TRUE(program.Close());
    ASSERT_TRUE(program.Start());
    EXPECT_TRUE(WallpaperShows(kTint)) << "the saved page in a sub-folder is not shown at start";
    SaveScreenshot("e2e-panel-web-page-restored");
}

void MoveMouseTo(POINT p) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = (p.x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (p.y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
    SendInput(1, &input, sizeof input);
}

bool WarmLightAt(POINT p) {
    const COLORREF c = ScreenPixel(p.x, p.y);
    return GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 160;
}

// The sample whose light follows the mouse, restored at start: the light goes where the
// cursor is over the desktop and stays put while the cursor is over the panel.
TEST(PanelWebList, TheRestoredFollowSampleGetsTheMouseOverTheDesktopAndNotOverThePanel) {
    RunningPanel program(true);
    CopyTree(SourceDirectory() + "\\samples\\follow", program.Weidong() + "\\follow");
    program.WriteSettings({{"动态壁纸", "0"}, {"Catalog", program.Weidong() + "\\follow\\light.html"}});
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 30000)) << "the browser never came";
    RECT onPanel{};
    GetWindowRect(panel.panel(), &onPanel);
    const POINT desktop{onPanel.right + 150, onPanel.bottom - 100};
    ASSERT_LT(desktop.x, GetSystemMetrics(SM_CXSCREEN) - 60);
    MoveMouseTo(POINT{desktop.x - 40, desktop.y});
    MoveMouseTo(desktop);
    EXPECT_TRUE(WaitUntil([&] { return WarmLightAt(desktop); }, 20000)) << "the light does not follow the mouse";
    SaveScreenshot("e2e-panel-follow-desktop");
    // Over the panel the page hears nothing: the light stays where the cursor left the desktop.
    MoveMouseTo(POINT{(onPanel.left + onPanel.right) / 2, (onPanel.top + onPanel.bottom) / 2});
    MoveMouseTo(POINT{(onPanel.left + onPanel.right) / 2 + 20, (onPanel.top + onPanel.bottom) / 2});
    PumpMessages(1500);
    EXPECT_TRUE(WarmLightAt(desktop)) << "the light went after the cursor over the panel";
    SaveScreenshot("e2e-panel-follow-over-panel");
}

TEST_F(PanelOnOneStart, LayoutButtonsStartWithWindowsAndTheVolumeAreSavedAndRestored) {
    RunningPanel& program = *shared_;
    PanelDriver& panel = program.panel();
    // The volume from its start, as a fresh program has it.
    if (panel.SliderPosition() != 0) {
        panel.Focus();
        panel.Click("音量");
        panel.Key(VK_HOME);
    }
    ASSERT_EQ(panel.SliderPosition(), 0);

    struct Layout {
        const char* button;
        int width;
        POINT videoList, webList;
    };
    const Layout layouts[] = {{"单选框EX2", 844, {923, 52}, {170, 52}}, {"单选框EX1", 436, {170, 52}, {466, 52}}};
    for (const Layout& l : layouts) {
        panel.Click(l.button);
        EXPECT_TRUE(WaitUntil([&] { return panel.Width() == l.width; }, 3000)) << l.button;
        POINT video = panel.PlaceInPanel("超级列表框1"), web = panel.PlaceInPanel("图标列表框EX1");
        EXPECT_EQ(video.x, l.videoList.x) << l.button;
        EXPECT_EQ(video.y, l.videoList.y) << l.button;
        EXPECT_EQ(web.x, l.webList.x) << l.button;
        EXPECT_EQ(web.y, l.webList.y) << l.button;
        EXPECT_TRUE(panel.Ticked(l.button));
        // The layout only: the kind is saved with the wallpaper opened.
        EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "<none>") << l.button;
    }

    const std::string link = AutorunLink();
    DeleteFileA(link.c_str());
    panel.Click("选择框1");
    EXPECT_TRUE(panel.Ticked("选择框1"));
    EXPECT_TRUE(WaitUntil([&] { return FileExists(link); }, 3000)) << link;
    EXPECT_EQ(SavedSetting(program.run(), "自动启动"), "1");
    panel.Click("选择框1");
    EXPECT_FALSE(panel.Ticked("选择框1"));
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(link); }, 3000)) << link;
    EXPECT_EQ(SavedSetting(program.run(), "自动启动"), "0");

    // A drag of the volume: the setting follows and holds the position let go at.
    RECT slider{};
    GetWindowRect(panel.Control("音量"), &slider);
    const int y = (slider.top + slider.bottom) / 2;
    Press(POINT{slider.left + 8, y});
    for (int x = slider.left + 8; x <= slider.left + 70; x += 4) MoveMouseTo(POINT{x, y});
    Release(POINT{slider.left + 70, y});
    panel.Idle();
    const int dropped = panel.SliderPosition();
    EXPECT_GT(dropped, 20);
    EXPECT_EQ(SavedSetting(program.run(), "音量"), std::to_string(dropped));

    // The next start restores the saved kind's layout, the volume and the box (the web
    // kind as a web choice saves it: this program has no browser to choose one with).
    program.WriteSettings({{"动态壁纸", "0"}});
    panel.Click("选择框1");
    ASSERT_TRUE(program.Close());
    started_ = program.Start();
    ASSERT_TRUE(started_);
    EXPECT_EQ(program.panel().Width(), 844);
    EXPECT_TRUE(program.panel().Ticked("单选框EX2"));
    EXPECT_FALSE(program.panel().Ticked("单选框EX1"));
    EXPECT_EQ(program.panel().SliderPosition(), dropped);
    EXPECT_TRUE(program.panel().Ticked("选择框1"));
    program.panel().Click("选择框1");
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(link); }, 3000));
}

}  // namespace
