// The panel as a notification-area program: the real program once, inside the desktop
// stand-in, driven by real mouse input on its window and on Wine's notification icon.
// The cases run in order on that one start: start-up, minimise, the icon's buttons,
// the shadow, and the close that ends it all.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BrowserProcesses.h"
#include "DesktopShellFixture.h"
#include "PanelDriver.h"
#include "ProgramFixture.h"
#include "base/Window.h"
#include "settings/Settings.h"

namespace {

using namespace lvtest;

// The skin's title-bar buttons from the right: close, minimise, skin; 42 x 34 each.
POINT TitleButtonPoint(HWND panel, int slotFromRight) {
    RECT r{};
    GetWindowRect(panel, &r);
    return POINT{r.right - 42 * slotFromRight - 21, r.top + 17};
}

void LeftClickAt(POINT point) {
    SetCursorPos(point.x, point.y);
    INPUT inputs[3]{};
    for (INPUT& i : inputs) i.type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof inputs[0]);
}

// A point inside the video list: white once the panel is opaque, black host behind it.
POINT ListPoint(HWND panel) {
    RECT r{};
    GetWindowRect(panel, &r);
    return POINT{r.left + 300, r.top + 300};
}

// A white ground along the right edge of the panel in its web layout, made before the
// program starts so that the panel and its shadow come up in front of it: the host
// behind them is black.
HWND MakeWhiteGround() {
    const RECT r{50, 50, 50 + 844, 50 + 656};
    lv::RegisterWindowClassOnce("TrayTest.Ground", DefWindowProcA, 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND ground = CreateWindowExA(WS_EX_NOACTIVATE, "TrayTest.Ground", "", WS_POPUP, r.right - 40, r.top - 40, 120,
                                  r.bottom - r.top + 80, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(ground, SW_SHOWNA);
    PumpMessages(200);
    return ground;
}

void ExpectShadowAround(HWND panel, HWND shadow) {
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(IsWindowVisible(shadow));
    RECT r{}, around{};
    GetWindowRect(panel, &r);
    GetWindowRect(shadow, &around);
    EXPECT_EQ(around.left, r.left - 5);
    EXPECT_EQ(around.top, r.top - 5);
    EXPECT_EQ(around.right, r.right + 5);
    EXPECT_EQ(around.bottom, r.bottom + 5);
    // Each band pixel right of the panel darkens the white by its alpha.
    const int bands[] = {15, 31, 53, 79, 111};
    const int y = (r.top + r.bottom) / 2;
    for (int depth = 0; depth < 5; ++depth) {
        const int x = r.right + 4 - depth;
        EXPECT_TRUE(WaitUntil([&] { return std::abs(255 - GetGValue(ScreenPixel(x, y)) - bands[depth]) <= 4; }, 3000))
            << "depth " << depth << " darkened by " << 255 - GetGValue(ScreenPixel(x, y));
    }
}

class TrayProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shell_ = std::make_unique<DesktopShell>("classic");
        // The program as shipped: one case watches its splash.
        program_ = std::make_unique<ProgramFixture>(ProgramBuild::kShipped);
        const std::string run = program_->runDirectory().path();
        program_->StageBrowser();
        // Read at start-up: the web layout widens the panel, so the reads show on it.
        lv::WriteProfileStringAtomic(run + "\\Settings.ini", "Catalog", "动态壁纸", "0");
        // One web wallpaper for the icon menu's "下一个壁纸"; none is restored at start.
        MakeDirectories(run + "\\weidong\\sea");
        WriteFileBytes(run + "\\weidong\\sea\\index.html", "<body style='background:rgb(40,170,200)'></body>");
        ground_ = MakeWhiteGround();
        copy_ = &program_->Start();
    }
    static void TearDownTestSuite() {
        DestroyWindow(ground_);
        program_.reset();
        shell_.reset();
    }

    static std::unique_ptr<DesktopShell> shell_;
    static std::unique_ptr<ProgramFixture> program_;
    static Process* copy_;
    static HWND panel_;
    static HWND ground_;
};

std::unique_ptr<DesktopShell> TrayProgram::shell_;
std::unique_ptr<ProgramFixture> TrayProgram::program_;
Process* TrayProgram::copy_ = nullptr;
HWND TrayProgram::panel_ = nullptr;
HWND TrayProgram::ground_ = nullptr;

int WidthOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.right - r.left;
}

TEST_F(TrayProgram, StartUpWaitsForTheSplashThenFadesInWithTheIconInPlace) {
    ASSERT_TRUE(shell_->started());
    HWND splash = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (splash = WindowOfProcessWithClass(copy_->id, "Lumivane.SplashWindow")); },
                          20000))
        << "no splash";
    SaveScreenshot("tray-splash");
    // While the splash shows: no host yet, the settings not applied, the panel hidden.
    int checks = 0;
    while (IsWindow(splash)) {
        HWND main = MainWindowOf(copy_->id);
        EXPECT_EQ(WindowOfProcessWithClass(copy_->id, "Lumivane.HostWindow"), nullptr) << "host before the splash ended";
        if (main) {
            EXPECT_EQ(WidthOf(main), 436) << "settings applied before the splash ended";
            EXPECT_FALSE(IsWindowVisible(main));
        }
        ++checks;
        PumpMessages(50);
    }
    EXPECT_GT(checks, 50) << "the splash was gone too soon";
    // The fade-in over the black host: the list's white rises from dark to full.
    struct Sample {
        int opacity;
        int brightness;
    };
    std::vector<Sample> samples;
    ASSERT_TRUE(WaitUntil([&] {
        panel_ = PanelWindowOf(copy_->id);
        if (!panel_) return false;
        const POINT p = ListPoint(panel_);
        samples.push_back({PanelOpacity(panel_), GetGValue(ScreenPixel(p.x, p.y))});
        return samples.back().opacity == 255;
    }, 15000, 100)) << "the panel did not fade in";
    ASSERT_GE(samples.size(), 5u);
    EXPECT_LT(samples.front().opacity, 128);
    for (size_t i = 1; i < samples.size(); ++i) EXPECT_GE(samples[i].opacity, samples[i - 1].opacity);
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const Sample& s) {
        return s.brightness > 40 && s.brightness < 200;
    })) << "no moment half way through the fade on screen";
    const POINT p = ListPoint(panel_);
    EXPECT_TRUE(WaitUntil([&] { return GetGValue(ScreenPixel(p.x, p.y)) > 230; }, 3000)) << "not opaque on screen";
    EXPECT_EQ(WidthOf(panel_), 844) << "the saved web layout was applied";
    EXPECT_NE(WindowOfProcessWithClass(copy_->id, "Lumivane.HostWindow"), nullptr);
    HWND tray = WineTrayWindow();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(IsWindowVisible(tray)) << "no notification icon";
    SaveScreenshot("tray-panel");
}

// The shell's tip for the icon: a tooltip of the notification area's own process, as wide
// as "Lumivane" in the tooltip's font (an icon without tip text shows none).
HWND ShownTipOf(HWND tray) {
    DWORD trayProcess = 0;
    GetWindowThreadProcessId(tray, &trayProcess);
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND w : TopLevelWindowsOf(trayProcess))
            if (WindowClass(w) == "tooltips_class32" && IsWindowVisible(w)) found = w;
        return found != nullptr;
    }, 5000, 50);
    return found;
}

int TipTextWidth(const char* text) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectA(&metrics.lfStatusFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

TEST_F(TrayProgram, TheIconsTipReadsLumivane) {
    ASSERT_NE(panel_, nullptr);
    HWND tray = WineTrayWindow();
    ASSERT_NE(tray, nullptr);
    const POINT point = FirstTrayIconPoint();
    SetCursorPos(point.x, point.y);
    for (int i = 0; i < 3; ++i) {
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dwFlags = MOUSEEVENTF_MOVE;
        move.mi.dx = i % 2 ? 1 : -1;
        SendInput(1, &move, sizeof move);
        PumpMessages(100);
    }
    HWND tip = ShownTipOf(tray);
    ASSERT_NE(tip, nullptr) << "no tip over the icon";
    SaveScreenshot("tray-tip");
    RECT r{};
    GetWindowRect(tip, &r);
    const int text = TipTextWidth("Lumivane");
    std::printf("tip %ld px wide for a text of %d px\n", r.right - r.left, text);
    EXPECT_GE(r.right - r.left, text);
    EXPECT_LE(r.right - r.left, text + 30);
    // Away from the icon, the tip goes.
    SetCursorPos(600, 400);
    INPUT away{};
    away.type = INPUT_MOUSE;
    away.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &away, sizeof away);
    PumpMessages(300);
}

TEST_F(TrayProgram, MinimisingHidesThePanelAndTheIconStays) {
    ASSERT_NE(panel_, nullptr);
    ExpectShadowAround(panel_, WindowOfProcessWithClass(copy_->id, "Halvo.Shadow"));
    SaveScreenshot("tray-panel-shadow");
    LeftClickAt(TitleButtonPoint(panel_, 1));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel_); }, 5000)) << "the panel stayed on screen";
    EXPECT_FALSE(IsWindowVisible(WindowOfProcessWithClass(copy_->id, "Halvo.Shadow"))) << "its shadow stayed";
    EXPECT_TRUE(IsWindowVisible(WineTrayWindow()));
    SaveScreenshot("tray-hidden");
}

TEST_F(TrayProgram, ADoubleClickOnTheIconDoesNothing) {
    ASSERT_NE(panel_, nullptr);
    ASSERT_FALSE(IsWindowVisible(panel_));
    ClickFirstTrayIcon(TrayClick::kDouble);
    PumpMessages(GetDoubleClickTime() + 1000);
    EXPECT_FALSE(IsWindowVisible(panel_));
}

// Opens the icon's menu with the right button; its texts, "" when it did not open.
std::string OpenIconMenu(DWORD processId) {
    ClickFirstTrayIcon(TrayClick::kRight);
    if (!WaitUntil([&] { return OpenMenuOf(processId) != nullptr; }, 5000)) return "";
    PumpMessages(200);
    return OpenMenuTexts(processId);
}

void ChooseIconMenuItem(DWORD processId, int item) {
    ClickMenuItem(processId, item);
    WaitUntil([&] { return OpenMenuOf(processId) == nullptr; }, 3000);
    PumpMessages(200);
}

// The right button opens a menu in the panel's skin; the panel stays hidden meanwhile.
TEST_F(TrayProgram, TheRightButtonOpensTheIconsMenuWhichPausesChangesTheWallpaperAndShowsThePanel) {
    ASSERT_NE(panel_, nullptr);
    ASSERT_FALSE(IsWindowVisible(panel_));
    PanelDriver driver(panel_, copy_->id);
    ASSERT_TRUE(WaitUntil([&] { return driver.BrowserReported(); }, 30000)) << "the browser never came";

    // "暂停" does what the pause button does, and the menu says so the next time.
    for (const char* caption : {"暂停", "播放"}) {
        EXPECT_EQ(OpenIconMenu(copy_->id), std::string("显示面板\n") + caption + "\n下一个壁纸\n退出");
        if (std::string(caption) == "暂停") SaveScreenshot("tray-menu");
        EXPECT_FALSE(IsWindowVisible(panel_)) << "the menu showed the panel";
        ChooseIconMenuItem(copy_->id, 2);
        EXPECT_EQ(driver.Caption("按钮1"), std::string(caption) == "暂停" ? "播放" : "暂停");
    }

    // "下一个壁纸" in the web layout: the first web wallpaper, shown and saved.
    const std::string settings = program_->runDirectory() / "Settings.ini";
    EXPECT_EQ(OpenIconMenu(copy_->id).empty(), false);
    ChooseIconMenuItem(copy_->id, 3);
    EXPECT_TRUE(WaitUntil([&] { return driver.Selection("图标列表框EX1") == 1; }, 3000));
    EXPECT_EQ(lv::ReadProfileString(settings, "Catalog", "Catalog", ""),
              program_->runDirectory() / "weidong\\sea\\index.html");
    EXPECT_TRUE(WaitUntil([] { return ColourNear(WallpaperPixel(), RGB(40, 170, 200), 40); }, 20000))
        << "the page does not show";

    // Escape closes the menu without a choice; "显示面板" shows the panel, as a left click does.
    EXPECT_EQ(OpenIconMenu(copy_->id).empty(), false);
    driver.Key(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return OpenMenuOf(copy_->id) == nullptr; }, 3000));
    EXPECT_FALSE(IsWindowVisible(panel_));
    EXPECT_EQ(OpenIconMenu(copy_->id).empty(), false);
    ChooseIconMenuItem(copy_->id, 1);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(panel_) && !IsIconic(panel_); }, 5000));

    // Hidden again for the left click that follows, which then comes as a click of its own.
    LeftClickAt(TitleButtonPoint(panel_, 1));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel_); }, 5000));
    PumpMessages(GetDoubleClickTime() + 1000);
}

TEST_F(TrayProgram, ALeftClickOnTheIconShowsThePanelInItsNormalState) {
    ASSERT_NE(panel_, nullptr);
    ClickFirstTrayIcon(TrayClick::kLeft);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(panel_) && !IsIconic(panel_); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(WindowOfProcessWithClass(copy_->id, "Halvo.Shadow")); }, 3000));
    EXPECT_EQ(PanelOpacity(panel_), 255);
}

TEST_F(TrayProgram, ClosingTakesTheIconAwayBeforeTheFadeAndEndsEverything) {
    ASSERT_NE(panel_, nullptr);
    struct Sample {
        int opacity;
        bool icon;
    };
    std::vector<Sample> samples;
    LeftClickAt(TitleButtonPoint(panel_, 0));
    WaitUntil([&] {
        if (!IsWindow(panel_)) return true;
        HWND tray = WineTrayWindow();
        samples.push_back({PanelOpacity(panel_), tray && IsWindowVisible(tray)});
        return false;
    }, 10000, 20);
    ASSERT_GE(samples.size(), 5u);
    for (const Sample& s : samples) {
        if (s.opacity < 250) {
            EXPECT_FALSE(s.icon) << "the icon was still there at opacity " << s.opacity;
        }
    }
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const Sample& s) {
        return s.opacity > 20 && s.opacity < 235;
    })) << "no moment half way through the fade-out";
    EXPECT_EQ(copy_->Wait(10000), 0u) << "the program did not end by itself";
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(WineTrayWindow()); }, 3000));
    const std::string run = UnixPathOf(program_->runDirectory().path());
    EXPECT_TRUE(WaitUntil([&] { return BrowsersUnder(run).empty(); }, 10000, 100))
        << BrowsersUnder(run).size() << " browser processes outlived the program";
}

}  // namespace
