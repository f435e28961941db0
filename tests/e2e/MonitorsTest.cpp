// The program on two monitors side by side (Xephyr: 1280 x 800 primary, 1920 x 1080 to
// its right): the wallpaper on both screens, the same video decoded once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PanelDriver.h"
#include "ShellProtocol.h"

namespace {

using namespace lvtest;

constexpr COLORREF kRed = RGB(0xE0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 0xC0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xE0);
constexpr COLORREF kSea = RGB(40, 170, 200);
constexpr COLORREF kSand = RGB(230, 200, 120);
constexpr COLORREF kBand = RGB(150, 20, 150);
constexpr char kSeaPage[] =
    "<!DOCTYPE html><body style='margin:0;height:100vh;background:rgb(40,170,200)'>"
    "<div style='position:fixed;left:0;right:0;bottom:0;height:30px;background:rgb(150,20,150)'></div></body>";
constexpr char kSandPage[] = "<!DOCTYPE html><body style='margin:0;height:100vh;background:rgb(230,200,120)'></body>";
// Monitor 2's own keys: "Catalog" and "动态壁纸" with its device name and corner.
const std::string kSecondKeys = " \\\\.\\DISPLAY2@1280,0";
constexpr char kMissingKey[] = "Catalog \\\\.\\DISPLAY3@3200,0";
// Away from the panel (50, 50, 436 wide) and from the icons.
constexpr POINT kFirstScreen{1100, 600};
constexpr POINT kSecondScreen{2500, 700};

bool Shows(POINT p, COLORREF colour) {
    return WaitUntil([&] { return ColourNear(ScreenPixel(p.x, p.y), colour, 40); }, 20000);
}

std::string Describe(POINT p) {
    COLORREF c = ScreenPixel(p.x, p.y);
    return "at " + std::to_string(p.x) + "," + std::to_string(p.y) + " the screen shows " +
           std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

class Monitors : public testing::Test {
protected:
    static void SetUpTestSuite() {
        program_ = new RunningPanel(true);
        // A band along the bottom edge tells the height the page was laid out at.
        program_->AddWebWallpaper("sand", kSandPage);
        program_->AddWebWallpaper("sea", kSeaPage);
        for (const char* clip : {"red.mp4", "green.mp4", "blue.mp4"}) program_->AddClip(clip);  // 1 blue, 2 green, 3 red
        program_->AddClip("moving.mp4", "wave.mp4");                                              // 4
        program_->AddClip("moving.mp4", "wave2.mp4");                                             // 5
        // A monitor that is not there keeps its choice for when it comes back.
        program_->WriteSettings({{"音量", "0"},
                                 {"动态壁纸", "1"},
                                 {"Catalog", program_->Dongtai() + "\\red.mp4"},
                                 {kMissingKey, program_->Dongtai() + "\\green.mp4"}});
        started_ = program_->Start();
    }
    static void TearDownTestSuite() {
        delete program_;
        program_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started_);
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "this test needs LV_SCREENS with two screens";
    }
    static RunningPanel* program_;
    static bool started_;
};
RunningPanel* Monitors::program_ = nullptr;
bool Monitors::started_ = false;

TEST_F(Monitors, TheRestoredVideoShowsOnBothScreensAndAChoiceChangesBoth) {
    EXPECT_TRUE(Shows(kFirstScreen, kRed)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kRed)) << Describe(kSecondScreen);
    SaveScreenshot("e2e-monitors-red-on-both");
    PanelDriver& panel = program_->panel();
    panel.ClickItem("超级列表框1", 1);
    EXPECT_TRUE(Shows(kFirstScreen, kBlue)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kBlue)) << Describe(kSecondScreen);

    // "1": monitor 1 alone; monitor 2 keeps what it showed, now as its own choice.
    panel.Click("显示器按钮1");
    ASSERT_TRUE(WaitUntil([&] { return panel.Ticked("显示器按钮1"); }, 5000));
    panel.ClickItem("超级列表框1", 2);
    EXPECT_TRUE(Shows(kFirstScreen, kGreen)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kBlue)) << "monitor 2 followed: " << Describe(kSecondScreen);
    EXPECT_EQ(SavedSetting(program_->run(), ("Catalog" + kSecondKeys).c_str()), program_->Dongtai() + "\\blue.mp4");
    // "全部" again: one choice for both.
    panel.Click("显示器按钮0");
    ASSERT_TRUE(WaitUntil([&] { return panel.Ticked("显示器按钮0"); }, 5000));
    panel.ClickItem("超级列表框1", 1);
    EXPECT_TRUE(Shows(kFirstScreen, kBlue)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kBlue)) << Describe(kSecondScreen);
}

TEST_F(Monitors, EachMonitorKeepsItsOwnChoiceThroughTheNextWallpaperAndARestart) {
    PanelDriver& panel = program_->panel();
    // The selector shows with two monitors: "全部" chosen.
    ASSERT_NE(panel.Control("显示器按钮2"), nullptr);
    EXPECT_TRUE(panel.Ticked("显示器按钮0"));
    // Below the designed groups, clear of every designed control.
    RECT selector{};
    GetWindowRect(panel.Control("分组框EX4"), &selector);
    for (const char* designed : {"分组框EX3", "分组框EX1", "按钮3", "分组框EX2", "超级列表框1"}) {
        RECT other{}, overlap{};
        GetWindowRect(panel.Control(designed), &other);
        EXPECT_FALSE(IntersectRect(&overlap, &selector, &other)) << "the selector overlaps " << designed;
    }
    panel.Click("显示器按钮2");
    ASSERT_TRUE(WaitUntil([&] { return panel.Ticked("显示器按钮2"); }, 5000));
    panel.ClickItem("超级列表框1", 2);
    EXPECT_TRUE(Shows(kSecondScreen, kGreen)) << Describe(kSecondScreen);
    EXPECT_TRUE(Shows(kFirstScreen, kBlue)) << "monitor 1 changed with monitor 2: " << Describe(kFirstScreen);
    EXPECT_EQ(SavedSetting(program_->run(), ("Catalog" + kSecondKeys).c_str()), program_->Dongtai() + "\\green.mp4");
    EXPECT_EQ(SavedSetting(program_->run(), ("动态壁纸" + kSecondKeys).c_str()), "1");
    EXPECT_EQ(SavedSetting(program_->run(), "Catalog"), program_->Dongtai() + "\\blue.mp4");
    SaveScreenshot("e2e-monitors-own-choice");

    // "更换背景" steps every monitor on from what it shows: blue to green, green to red.
    panel.Click("按钮3");
    EXPECT_TRUE(Shows(kFirstScreen, kGreen)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kRed)) << Describe(kSecondScreen);

    ASSERT_TRUE(program_->Close());
    ASSERT_TRUE(program_->Start());
    EXPECT_TRUE(Shows(kFirstScreen, kGreen)) << "after a restart: " << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kRed)) << "after a restart: " << Describe(kSecondScreen);
    SaveScreenshot("e2e-monitors-restored");

    // "全部": one choice for every monitor again.
    PanelDriver& again = program_->panel();
    again.Click("显示器按钮0");
    ASSERT_TRUE(WaitUntil([&] { return again.Ticked("显示器按钮0"); }, 5000));
    again.ClickItem("超级列表框1", 1);
    EXPECT_TRUE(Shows(kFirstScreen, kBlue)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kBlue)) << Describe(kSecondScreen);
    EXPECT_EQ(SavedSetting(program_->run(), ("Catalog" + kSecondKeys).c_str()), "");
    EXPECT_EQ(SavedSetting(program_->run(), kMissingKey), program_->Dongtai() + "\\green.mp4");
}

// A window of another program over one monitor ("full": monitor 1, "second": monitor 2).
class Cover {
public:
    explicit Cover(const char* mode) {
        const std::string folder = BuildDirectory() + "\\tests\\desktop-cover";
        process_.emplace(StartProcess("\"" + folder + "\\cover-window.exe\" " + mode, folder));
        WaitUntil([&] { return (window_ = FindVisibleWindowOf(process_->id, [](HWND w) {
                                    return WindowClass(w) == "LvCoverWindow";
                                })) != nullptr; },
                  10000);
        PumpMessages(1500);  // the cover watch looks every 500 ms under Wine
    }
    ~Cover() {
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (process_ && process_->Wait(5000) == STILL_ACTIVE) process_->Kill();
        PumpMessages(1500);
    }
    bool shown() const { return window_ != nullptr; }

private:
    std::optional<Process> process_;
    HWND window_ = nullptr;
};

// The video moves there: the pixels of a small area change.
bool Moves(POINT p) {
    const unsigned long long first = AreaChecksum(p.x, p.y, 56, 56);
    return WaitUntil([&] { return AreaChecksum(p.x, p.y, 56, 56) != first; }, 5000);
}

// How often the program's log holds text.
int LogLines(const RunningPanel& program, const std::string& text) {
    const std::string log = ReadFileBytes(program.run() / "Lumivane.log");
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

TEST_F(Monitors, AWindowOverOneMonitorHoldsOnlyThatMonitorsWallpaper) {
    PanelDriver& panel = program_->panel();
    const int heldBefore = LogLines(*program_, "the wallpaper stands aside");
    panel.Click("显示器按钮0");
    panel.ClickItem("超级列表框1", 4);
    ASSERT_TRUE(Moves(kSecondScreen) && Moves(kFirstScreen)) << "the moving clip does not show on both";
    {
        // Monitor 1 covered: its video goes on for monitor 2, which shows it too.
        Cover cover("full");
        ASSERT_TRUE(cover.shown());
        EXPECT_TRUE(Moves(kSecondScreen)) << "monitor 2 held with monitor 1";
        EXPECT_EQ(LogLines(*program_, "the wallpaper stands aside"), heldBefore) << "monitor 1's video stood aside";
        SaveScreenshot("e2e-monitors-first-covered");
    }
    // Monitor 2 with a video of its own, covered: monitor 1 plays on, and monitor 2 again
    // once the window has gone.
    panel.Click("显示器按钮2");
    panel.ClickItem("超级列表框1", 5);
    ASSERT_TRUE(Moves(kSecondScreen));
    {
        Cover cover("second");
        ASSERT_TRUE(cover.shown());
        EXPECT_TRUE(Moves(kFirstScreen)) << "monitor 1 held with monitor 2";
        EXPECT_TRUE(WaitUntil([&] { return LogLines(*program_, "wave2.mp4 stands aside") == 1; }, 5000))
            << "monitor 2's own video went on behind the window";
    }
    EXPECT_TRUE(WaitUntil([&] { return LogLines(*program_, "wave2.mp4 shows again") == 1; }, 5000));
    EXPECT_TRUE(Moves(kSecondScreen)) << "monitor 2 did not play on once uncovered";

    // A display change that leaves the monitors as they are changes nothing on them.
    PostMessageA(panel.panel(), WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 800));
    PumpMessages(1000);
    EXPECT_TRUE(Moves(kFirstScreen) && Moves(kSecondScreen)) << "a display change stopped a video";
}

TEST_F(Monitors, AWebWallpaperIsOnePagePerMonitorLaidOutAtItsSize) {
    PanelDriver& panel = program_->panel();
    ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 30000));
    panel.Click("显示器按钮0");
    panel.Click("单选框EX2");
    WaitUntil([&] { return panel.Width() == 844; }, 3000);
    panel.ClickItem("图标列表框EX1", 2);  // sea: by title, sand comes first
    EXPECT_TRUE(Shows(kFirstScreen, kSea)) << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kSea)) << Describe(kSecondScreen);
    // Each page ends at its own monitor's bottom edge.
    for (POINT band : {POINT{1100, 790}, POINT{2500, 1070}}) EXPECT_TRUE(Shows(band, kBand)) << Describe(band);
    for (POINT above : {POINT{1100, 740}, POINT{2500, 1020}}) EXPECT_TRUE(Shows(above, kSea)) << Describe(above);
    SaveScreenshot("e2e-monitors-web-on-both");

    panel.Click("显示器按钮2");
    panel.ClickItem("图标列表框EX1", 1);
    EXPECT_TRUE(Shows(kSecondScreen, kSand)) << Describe(kSecondScreen);
    EXPECT_TRUE(Shows(kFirstScreen, kSea)) << Describe(kFirstScreen);
    EXPECT_EQ(SavedSetting(program_->run(), ("动态壁纸" + kSecondKeys).c_str()), "0");
    SaveScreenshot("e2e-monitors-web-own-choice");

    // The shell restarts: the host goes down with its windows, and every monitor gets its
    // wallpaper back behind the new desktop.
    HWND oldProgman = program_->shell().progman();
    ASSERT_TRUE(SetNamedEvent(desktopshell::kRestartEventName));
    ASSERT_NE(program_->shell().WaitForNewProgman(oldProgman), nullptr);
    PumpMessages(1000);
    EXPECT_TRUE(Shows(kFirstScreen, kSea)) << "after a shell restart: " << Describe(kFirstScreen);
    EXPECT_TRUE(Shows(kSecondScreen, kSand)) << "after a shell restart: " << Describe(kSecondScreen);
    SaveScreenshot("e2e-monitors-after-shell-restart");
}

}  // namespace
