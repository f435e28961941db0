// Automatic rotation with the test build of the program, whose rotation minute lasts
// 1.5 s: the interval box holds minutes, the timer runs only while "选择框2" is ticked.
#include <gtest/gtest.h>

#include "PanelDriver.h"
#include "ToolkitTest.h"

namespace {

using namespace lvtest;

constexpr COLORREF kRed = RGB(0xE0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xE0);
constexpr char kSeaPage[] = "<!DOCTYPE html><body style='margin:0;height:100vh;background:rgb(40,170,200)'></body>";
constexpr COLORREF kSea = RGB(40, 170, 200);

bool WallpaperShows(COLORREF colour) {
    return WaitUntil([&] { return ColourNear(WallpaperPixel(), colour, 40); }, 30000);
}

ULONGLONG LastWrite(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// How often the settings file was replaced while waiting (every Open writes it).
int SettingsWritesDuring(const RunningPanel& program, DWORD ms) {
    const std::string path = program.run() / "Settings.ini";
    int writes = 0;
    ULONGLONG last = LastWrite(path);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        PumpMessages(50);
        ULONGLONG now = LastWrite(path);
        if (now != last) ++writes;
        last = now;
    }
    return writes;
}

void TypeInterval(PanelDriver& panel, const std::wstring& text) {
    panel.Click("编辑框EX1");
    panel.Key(VK_END);
    for (int i = 0; i < 5; ++i) panel.Key(VK_BACK);
    TypeText(text);
    panel.Idle();
}

// Tab takes the focus on to the video list, which does nothing by itself.
void LeaveInterval(PanelDriver& panel) { panel.Key(VK_TAB); }

// Waits until the box shows the state: on a busy machine the click may land after Idle().
void SetRotation(PanelDriver& panel, bool on) {
    if (panel.Ticked("选择框2") != on) panel.Click("选择框2");
    WaitUntil([&] { return panel.Ticked("选择框2") == on; }, 5000);
}

void ShowTheWebWallpaper(PanelDriver& panel) {
    panel.Click("单选框EX2");
    WaitUntil([&] { return panel.Width() == 844; }, 3000);
    panel.ClickItem("图标列表框EX1", 1);
}

void ShowVideoLayout(PanelDriver& panel) {
    panel.Click("单选框EX1");
    WaitUntil([&] { return panel.Width() == 436; }, 3000);
}

TEST(Rotation, WalksTheVideoListOnlyWhileTheBoxIsTicked) {
    RunningPanel program(true, true);
    for (const char* clip : {"red.mp4", "green.mp4", "blue.mp4"}) program.AddClip(clip);  // 1 blue, 2 green, 3 red
    program.AddWebWallpaper("sea", kSeaPage);
    // Not a first start, which would play the first video: nothing plays until a tick.
    program.WriteSettings({{"音量", "0"}});
    ASSERT_TRUE(program.Start());
    PanelDriver& panel = program.panel();
    ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 30000));
    ASSERT_EQ(panel.ItemCount("超级列表框1"), 3);

    // Numbers are held to one minute .. one day, and the box shows the held number once
    // left; typing with the box unticked starts nothing; the number is saved. Four digits
    // fit, letters do not go in.
    const struct { const wchar_t* typed; const char* shown; const char* saved; } intervals[] = {
        {L"0", "0", "1"}, {L"5000", "5000", "1440"}, {L"2000", "2000", "1440"}, {L"4a5", "45", "45"}, {L"1", "1", "1"}};
    for (const auto& interval : intervals) {
        TypeInterval(panel, interval.typed);
        EXPECT_EQ(panel.EditContent("编辑框EX1"), interval.shown);
        EXPECT_EQ(SavedSetting(program.run(), "更换间隔"), interval.saved);
        if (interval.typed == std::wstring(L"2000")) SaveScreenshot("e2e-rotation-interval-four-digits");
        LeaveInterval(panel);
        EXPECT_EQ(panel.EditContent("编辑框EX1"), interval.saved) << "left with " << interval.shown;
    }
    PumpMessages(kQuickMinuteMs * 2);
    EXPECT_EQ(panel.Selection("超级列表框1"), 0) << "typing started the rotation";

    // None selected: the first tick opens item 1, and the tick follows the video shown.
    SetRotation(panel, true);
    EXPECT_EQ(SavedSetting(program.run(), "自动更换壁纸"), "1");
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == 1; }, kQuickMinuteMs * 3));
    EXPECT_TRUE(WallpaperShows(kBlue));
    EXPECT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{1}; }, 5000));
    // An empty box stops the rotation until a number is typed again; a letter keeps it empty.
    TypeInterval(panel, L"x");
    EXPECT_EQ(panel.EditContent("编辑框EX1"), "");
    const int held = panel.Selection("超级列表框1");
    PumpMessages(kQuickMinuteMs * 2);
    EXPECT_EQ(panel.Selection("超级列表框1"), held) << "no number, yet the rotation went on";
    EXPECT_EQ(SavedSetting(program.run(), "更换间隔"), "1");
    TypeInterval(panel, L"1");
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") != held; }, kQuickMinuteMs * 3))
        << "the typed number did not start the rotation again";
    SetRotation(panel, false);
    EXPECT_EQ(SavedSetting(program.run(), "自动更换壁纸"), "0");

    // After the last item comes the first.
    panel.ClickItem("超级列表框1", 3);
    ASSERT_TRUE(WallpaperShows(kRed));
    ASSERT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{3}; }, 5000)) << "the click marked nothing";
    SetRotation(panel, true);
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == 1; }, kQuickMinuteMs * 3));
    EXPECT_TRUE(WallpaperShows(kBlue));
    EXPECT_TRUE(WaitUntil([&] { return panel.MarkedItems() == std::vector<int>{1}; }, 5000))
        << "the tick stayed behind the rotation";
    SetRotation(panel, false);

    // A clip that fails is skipped at the next tick.
    ASSERT_TRUE(CopyFileA(PanelClip("broken.mp4").c_str(), (program.Dongtai() + "\\green.mp4").c_str(), FALSE));
    SetRotation(panel, true);
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == 2; }, kQuickMinuteMs * 3));
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == 3; }, kQuickMinuteMs * 3));
    EXPECT_TRUE(WallpaperShows(kRed));
    SetRotation(panel, false);

    // A web wallpaper showing at the tick gives way to the next video.
    ShowTheWebWallpaper(panel);
    ASSERT_TRUE(WallpaperShows(kSea));
    ASSERT_EQ(SavedSetting(program.run(), "动态壁纸"), "0");
    SetRotation(panel, true);
    EXPECT_TRUE(WaitUntil([&] { return panel.Selection("超级列表框1") == 1; }, kQuickMinuteMs * 3));
    EXPECT_TRUE(WallpaperShows(kBlue));
    EXPECT_TRUE(IsWindowVisible(panel.VideoSurface()));
    EXPECT_EQ(SavedSetting(program.run(), "动态壁纸"), "1");
    SetRotation(panel, false);
    ShowVideoLayout(panel);

    // One item: every tick opens it again.
    ASSERT_TRUE(DeleteFileA((program.Dongtai() + "\\green.mp4").c_str()));
    ASSERT_TRUE(DeleteFileA((program.Dongtai() + "\\red.mp4").c_str()));
    panel.Click("按钮2");
    ASSERT_EQ(panel.ItemCount("超级列表框1"), 1);
    SetRotation(panel, true);
    EXPECT_GE(SettingsWritesDuring(program, kQuickMinuteMs * 3), 2) << "the one video was not opened at each tick";
    EXPECT_EQ(panel.Selection("超级列表框1"), 1);
    SetRotation(panel, false);
    EXPECT_EQ(SettingsWritesDuring(program, kQuickMinuteMs * 2), 0) << "unticked, the rotation went on";

    // An empty list: ticks do nothing.
    ShowTheWebWallpaper(panel);  // closes the video, so its file can go
    ASSERT_TRUE(DeleteFileA((program.Dongtai() + "\\blue.mp4").c_str()));
    panel.Click("按钮2");
    ASSERT_EQ(panel.ItemCount("超级列表框1"), 0);
    SetRotation(panel, true);
    EXPECT_EQ(SavedSetting(program.run(), "自动更换壁纸"), "1");
    // Compared by content: a late write from the clicks before would be counted as a tick.
    const std::string settings = program.run() / "Settings.ini";
    PumpMessages(500);
    const std::string before = ReadFileBytes(settings);
    PumpMessages(kQuickMinuteMs * 3);
    EXPECT_EQ(ReadFileBytes(settings), before) << "a tick with an empty list changed the settings";
    EXPECT_TRUE(WallpaperShows(kSea));
    // "更换背景" with the empty video list of the video layout changes nothing either.
    ShowVideoLayout(panel);
    panel.Click("按钮3");
    PumpMessages(500);
    EXPECT_EQ(ReadFileBytes(settings), before) << "更换背景 with an empty list changed the settings";
    EXPECT_TRUE(WallpaperShows(kSea));

    // Start-up with rotation on runs it at the box's number of minutes, put back in the box.
    program.AddClip("red.mp4");
    ASSERT_TRUE(program.Close());
    ASSERT_TRUE(program.Start());
    PanelDriver& again = program.panel();
    EXPECT_TRUE(again.Ticked("选择框2"));
    EXPECT_TRUE(WaitUntil([&] { return again.Selection("超级列表框1") == 1; }, kQuickMinuteMs * 3))
        << "start-up did not take the saved minutes";
    EXPECT_TRUE(WallpaperShows(kRed));
}

}  // namespace
