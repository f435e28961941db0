// The panel at the display scale of the Wine prefix it runs in. scaling.sh runs this
// program once per DPI, each time in a copy of the test prefix whose system DPI it set
// (LogPixels) with a Wine server and X display of its own, and then compares the panel
// screenshots of every scale with the one at 100 %.
//
// One start of the program per DPI: the designed places of every named control times
// the scale, no control or caption cut off, the layouts, list items and icon-list cells,
// a web page's devicePixelRatio, and WM_DPICHANGED (as a move to a monitor of another
// DPI sends it) laying the panel out again at the new scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <string>
#include <thread>

#include "PanelDriver.h"
#include "ToolkitTest.h"

namespace {

using namespace lvtest;

struct Designed {
    const char* name;
    const char* group;  // the group it sits in, or null for the panel's skin
    int x, y, width, height;
};

// MainWindow's controls as designed (100 %), places inside their group.
constexpr Designed kControls[] = {
    {"分组框EX3", nullptr, 8, 34, 160, 112},       {"音量", "分组框EX3", 38, 56, 118, 26},
    {"标签EX3", "分组框EX3", 3, 57, 48, 26},       {"选择框1", "分组框EX3", 10, 82, 120, 24},
    {"按钮1", "分组框EX3", 81, 24, 75, 32},        {"按钮2", "分组框EX3", 6, 24, 75, 32},
    {"分组框EX1", nullptr, 8, 146, 160, 94},       {"单选框EX1", "分组框EX1", 32, 28, 96, 24},
    {"单选框EX2", "分组框EX1", 32, 59, 96, 24},    {"按钮3", nullptr, 8 + 21, 146 + 88, 120, 32},
    {"分组框EX2", nullptr, 8, 272, 160, 96},       {"选择框2", "分组框EX2", 12, 33, 120, 24},
    {"标签EX2", "分组框EX2", 8, 64, 104, 26},      {"编辑框EX1", "分组框EX2", 108, 66, 46, 24},
    {"标签EX1", nullptr, 40, 424, 72, 72},         {"标签EX4", nullptr, 40, 544, 72, 56},
};

struct Layout {
    const char* button;
    int width;
    POINT videoList, webList;
    const char* shownList;
};
// Start-up leaves the web list at its designed place; the video mode button moves it.
constexpr Layout kStartLayout{"单选框EX1", 436, {170, 52}, {434, 52}, "超级列表框1"};
constexpr Layout kVideoLayout{"单选框EX1", 436, {170, 52}, {466, 52}, "超级列表框1"};
constexpr Layout kWebLayout{"单选框EX2", 844, {923, 52}, {170, 52}, "图标列表框EX1"};
constexpr int kPanelHeight = 656;
constexpr SIZE kListSize{262, 600}, kWebListSize{670, 600};
// An icon-list cell of the catalog: a 150 x 150 preview at 5, 5 and the title below it.
constexpr SIZE kCatalogCell{160, 175};
constexpr int kVideoItemHeight = 30;

// Captions and the room their control gives them at 100 % (left and right of the text).
struct Caption {
    const char* name;
    const char* text;
    int chrome;
    bool bold;
};
constexpr Caption kCaptions[] = {
    {"按钮2", "刷新目录", 4, false},       {"按钮1", "暂停", 4, false},          {"按钮3", "更换背景", 4, false},
    {"选择框1", "开机自动启动", 26, false}, {"选择框2", "自动更换壁纸", 26, false}, {"单选框EX1", "动态壁纸", 26, false},
    {"单选框EX2", "微动态壁纸", 26, false}, {"标签EX3", "音量：", 0, false},      {"标签EX2", "更换间隔（分）：", 0, false},
    {"分组框EX3", "动态壁纸设置", 18, true}, {"分组框EX1", "壁纸类型", 18, true},   {"分组框EX2", "壁纸自动更换", 18, true},
};

// The page paints devicePixelRatio x 100 into red, and green 255 when its CSS width
// times that ratio is the screen's width: frames at the screen's own resolution.
constexpr char kRatioPage[] =
    "<html><body style='margin:0'><script>"
    "var r = Math.round(devicePixelRatio * 100);"
    "var whole = Math.abs(innerWidth * devicePixelRatio - %d) < 2;"
    "document.body.style.background = 'rgb(' + r + ',' + (whole ? 255 : 0) + ',40)';"
    "document.body.style.height = '100vh';"
    "</script></body></html>";

UINT ExpectedDpi() {
    const char* value = std::getenv("LV_SCALING_DPI");
    return value ? static_cast<UINT>(std::atoi(value)) : 96;
}

int At(int designed, UINT dpi) { return static_cast<int>(std::lround(designed * dpi / 96.0)); }

RECT RectIn(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

::testing::AssertionResult PlacedAt(const char* what, const RECT& r, int x, int y, int width, int height, UINT dpi) {
    const int want[4] = {At(x, dpi), At(y, dpi), At(width, dpi), At(height, dpi)};
    const int got[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(want[i] - got[i]) > 1) {
            return ::testing::AssertionFailure() << what << " at " << dpi << " DPI is " << got[0] << "," << got[1] << " "
                                                 << got[2] << "x" << got[3] << ", not " << want[0] << "," << want[1]
                                                 << " " << want[2] << "x" << want[3];
        }
    }
    return ::testing::AssertionSuccess();
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// 宋体 as the toolkit makes it (9 points, the group titles semi-bold; the title 10).
SIZE TextExtent(const std::wstring& text, int points, bool bold, UINT dpi) {
    HFONT font = CreateFontW(-MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, bold ? FW_SEMIBOLD : FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"宋体");
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE extent{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return extent;
}

std::wstring Wide(const char* gbk) {
    wchar_t text[128] = {};
    MultiByteToWideChar(936, 0, gbk, -1, text, 128);
    return text;
}

// Every named control at its designed place times the scale, inside its group and the
// panel, the list of the layout at its place and the other one put aside.
void ExpectLaidOut(PanelDriver& panel, const Layout& layout, UINT dpi) {
    HWND skin = panel.Control("窗口EX1");
    ASSERT_NE(skin, nullptr);
    RECT window{};
    GetWindowRect(panel.panel(), &window);
    EXPECT_TRUE(PlacedAt("the panel", RECT{0, 0, window.right - window.left, window.bottom - window.top}, 0, 0,
                         layout.width, kPanelHeight, dpi));
    RECT client{}, skinRect{};
    GetClientRect(panel.panel(), &client);
    skinRect = RectIn(skin, panel.panel());
    EXPECT_TRUE(EqualRect(&client, &skinRect)) << "the skin does not cover the panel";
    for (const Designed& c : kControls) {
        HWND control = panel.Control(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        HWND parent = c.group ? panel.Control(c.group) : skin;
        ASSERT_EQ(GetParent(control), parent) << c.name;
        const RECT r = RectIn(control, parent);
        EXPECT_TRUE(PlacedAt(c.name, r, c.x, c.y, c.width, c.height, dpi));
        RECT room{};
        GetClientRect(parent, &room);
        EXPECT_TRUE(Inside(r, room)) << c.name << " is cut off by its group at " << dpi << " DPI";
        const RECT inPanel = RectIn(control, panel.panel());
        EXPECT_TRUE(Inside(inPanel, client)) << c.name << " is cut off by the panel at " << dpi << " DPI";
    }
    const RECT video = RectIn(panel.Control("超级列表框1"), skin);
    const RECT web = RectIn(panel.Control("图标列表框EX1"), skin);
    EXPECT_TRUE(PlacedAt("超级列表框1", video, layout.videoList.x, layout.videoList.y, kListSize.cx, kListSize.cy, dpi));
    EXPECT_TRUE(PlacedAt("图标列表框EX1", web, layout.webList.x, layout.webList.y, kWebListSize.cx, kWebListSize.cy, dpi));
    const RECT shown = RectIn(panel.Control(layout.shownList), panel.panel());
    EXPECT_TRUE(Inside(shown, client)) << layout.shownList << " is cut off at " << dpi << " DPI";
}

// Captions and the title fit their controls whole (no ellipsis), in width and height.
void ExpectCaptionsWhole(PanelDriver& panel, UINT dpi) {
    for (const Caption& c : kCaptions) {
        RECT r{};
        GetClientRect(panel.Control(c.name), &r);
        const SIZE text = TextExtent(Wide(c.text), 9, c.bold, dpi);
        EXPECT_LE(text.cx, r.right - At(c.chrome, dpi)) << c.name << " cuts off \"" << c.text << "\" at " << dpi << " DPI";
        EXPECT_LE(text.cy, r.bottom) << c.name << " is lower than its text at " << dpi << " DPI";
    }
    RECT panelClient{};
    GetClientRect(panel.panel(), &panelClient);
    const SIZE title = TextExtent(L"Lumivane", 10, true, dpi);
    EXPECT_LE(title.cx, panelClient.right - At(34, dpi) - 3 * At(42, dpi)) << "the title is cut off at " << dpi << " DPI";
}

void ExpectListItemsScaled(PanelDriver& panel, const char* list, SIZE designed, UINT dpi, bool widthToo) {
    HWND control = panel.Control(list);
    RECT item{};
    ASSERT_EQ(SendMessageA(control, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)), 1) << list;
    EXPECT_NEAR(item.bottom - item.top, At(designed.cy, dpi), 1) << list << " item height at " << dpi << " DPI";
    if (widthToo) {
        EXPECT_NEAR(item.right - item.left, At(designed.cx, dpi), 1) << list << " item width at " << dpi << " DPI";
    }
}

// The catalog item's preview (a JPEG of one colour) drawn 150 pixels wide at the scale:
// counted along a row through the middle of its picture.
constexpr COLORREF kPreviewColour = RGB(200, 30, 120);
void ExpectPreviewScaled(PanelDriver& panel, UINT dpi) {
    HWND list = panel.Control("图标列表框EX1");
    RECT cell{};
    ASSERT_EQ(SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)), 1);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    const int row = cell.top + At(5 + 75, dpi);
    int covered = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<DWORD> pixels = ScreenPixels(RECT{cell.left, row, cell.right, row + 1});
        covered = 0;
        for (DWORD p : pixels) covered += ColourNear(RGB((p >> 16) & 255, (p >> 8) & 255, p & 255), kPreviewColour, 30);
        return std::abs(covered - At(150, dpi)) <= 2;
    }, 10000)) << "the preview is " << covered << " pixels wide at " << dpi << " DPI, not " << At(150, dpi);
}

// The panel's pixels as a binary PPM in build/shots, which scaling.sh compares.
void SavePanelShot(HWND panel, const std::string& name) {
    RECT r{};
    GetWindowRect(panel, &r);
    const std::vector<DWORD> pixels = ScreenPixels(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
    std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (DWORD p : pixels) {
        bytes += static_cast<char>((p >> 16) & 255);
        bytes += static_cast<char>((p >> 8) & 255);
        bytes += static_cast<char>(p & 255);
    }
    ASSERT_TRUE(WriteFileBytes(BuildDirectory() + "\\shots\\" + name + ".ppm", bytes));
}

// WM_DPICHANGED as Windows sends it to a window moved to a monitor of another DPI: the
// suggested rectangle lives in the program's own memory, as the system's would.
void SendDpiChanged(HWND panel, DWORD processId, UINT dpi, const RECT& suggested) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    ASSERT_NE(process, nullptr);
    void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr));
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(panel, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                    SMTO_ABORTIFHUNG, 10000, &result));
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
}

// The shadow window around the panel: the panel's rectangle and the shadow's size (5)
// on every side, at the scale.
void ExpectShadowAround(HWND panel, UINT dpi) {
    HWND shadow = FindWindowA("Halvo.Shadow", nullptr);
    ASSERT_NE(shadow, nullptr);
    RECT p{}, s{};
    GetWindowRect(panel, &p);
    GetWindowRect(shadow, &s);
    const int side = At(5, dpi);
    EXPECT_EQ(p.left - s.left, side) << "shadow at " << dpi << " DPI";
    EXPECT_EQ(p.top - s.top, side) << "shadow at " << dpi << " DPI";
    EXPECT_EQ(s.right - p.right, side) << "shadow at " << dpi << " DPI";
    EXPECT_EQ(s.bottom - p.bottom, side) << "shadow at " << dpi << " DPI";
}

// The skin menu from the title's first button, its items at the scale, and its third
// item opening ColorWindow at the scale; both left as they came.
void ExpectMenuAndColorWindowScaled(PanelDriver& panel, UINT dpi, const std::string& tag) {
    RECT frame{};
    GetWindowRect(panel.panel(), &frame);
    Click(POINT{frame.right - At(42 * 2 + 21, dpi), frame.top + At(17, dpi)});
    panel.Idle();
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = OpenMenuOf(panel.processId())) != nullptr; }, 5000)) << "no skin menu";
    PumpMessages(300);
    RECT m{};
    GetWindowRect(menu, &m);
    // Three items of 25, a padding of 3 above and below, and a shadow of three times 3 around.
    const int margin = 3 * At(3, dpi);
    EXPECT_NEAR(m.bottom - m.top, 2 * margin + 2 * At(3, dpi) + 3 * At(25, dpi), 2) << "the skin menu at " << dpi << " DPI";
    SaveScreenshot(tag + "-menu-screen");
    Click(POINT{(m.left + m.right) / 2, m.top + margin + At(3, dpi) + At(25, dpi) * 5 / 2});
    panel.Idle();
    HWND colours = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        colours = FindVisibleWindowOf(panel.processId(), [](HWND w) { return WindowClass(w) == "Lumivane.ColorWindow"; });
        return colours != nullptr;
    }, 5000)) << "no ColorWindow";
    PumpMessages(400);
    RECT c{};
    GetWindowRect(colours, &c);
    EXPECT_TRUE(PlacedAt("ColorWindow", c, 50, 50, 380, 250, dpi));
    HWND picker = FindControl(colours, "选色板EX1");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(PlacedAt("选色板EX1", RectIn(picker, GetParent(picker)), 8, 32, 360, 208, dpi));
    SaveScreenshot(tag + "-colorwindow-screen");
    PostMessageA(colours, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(colours); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(panel.panel()) != FALSE; }, 5000));
}

void ShowLayout(PanelDriver& panel, const Layout& layout, UINT dpi) {
    panel.Click(layout.button);
    EXPECT_TRUE(WaitUntil([&] { return std::abs(panel.Width() - At(layout.width, dpi)) <= 1; }, 5000))
        << layout.button << " at " << dpi << " DPI: width " << panel.Width();
    MoveMouseTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 10, GetSystemMetrics(SM_CYSCREEN) - 10});
    PumpMessages(400);
}

TEST(Scaling, ThePanelAndTheWebPageFollowTheDisplayScaleAndADpiChange) {
    // Aware itself, so that the screen's sizes and pixels are the real ones.
    SetProcessDPIAware();
    const UINT dpi = ExpectedDpi();
    ASSERT_EQ(GetDeviceCaps(GetDC(nullptr), LOGPIXELSY), static_cast<int>(dpi)) << "the prefix's LogPixels did not take";
    const std::string tag = "scaling-" + std::to_string(dpi);

    RunningPanel program(true, false, ProgramBuild::kShipped);  // it watches the splash
    for (const char* clip : {"海边日落.mp4", "城市夜景.mkv", "rain.avi"}) {
        MakeDirectories(program.Dongtai());
        WriteFileBytes(program.Dongtai() + "\\" + clip, "not a video");
    }
    char page[1024];
    std::snprintf(page, sizeof page, kRatioPage, GetSystemMetrics(SM_CXSCREEN));
    program.AddWebWallpaper("ratio", page);
    if (const char* preview = std::getenv("LV_SCALING_PREVIEW")) {
        CopyFileA(UnixToWindowsPath(preview).c_str(), (program.Weidong() + "\\ratio\\preview.jpg").c_str(), FALSE);
    }
    // The splash, while it shows: its 400 x 400 and its place at the scale.
    std::atomic<bool> started{false};
    RECT splash{};
    std::thread splashWatch([&] {
        WaitUntil([&] {
            if (HWND w = FindWindowA("Lumivane.SplashWindow", nullptr)) GetWindowRect(w, &splash);
            return started.load() || splash.right != 0;
        }, 60000);
        // A few seconds in, the ring is drawn: a picture to look at.
        if (splash.right != 0) {
            WaitUntil([&] { return started.load(); }, 4000);
            if (!started) SaveScreenshot(tag + "-splash-screen");
        }
    });
    const bool up = program.Start();
    started = true;
    splashWatch.join();
    ASSERT_TRUE(up);
    EXPECT_TRUE(PlacedAt("the splash", splash, 50, 50, 400, 400, dpi));
    PanelDriver& panel = program.panel();
    MoveMouseTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 10, GetSystemMetrics(SM_CYSCREEN) - 10});
    PumpMessages(400);

    RECT window{};
    GetWindowRect(panel.panel(), &window);
    EXPECT_NEAR(window.left, At(50, dpi), 1);
    EXPECT_NEAR(window.top, At(50, dpi), 1);
    ExpectLaidOut(panel, kStartLayout, dpi);
    ExpectCaptionsWhole(panel, dpi);
    ExpectShadowAround(panel.panel(), dpi);
    ASSERT_EQ(panel.ItemCount("超级列表框1"), 3);
    ExpectListItemsScaled(panel, "超级列表框1", SIZE{0, kVideoItemHeight}, dpi, false);
    SavePanelShot(panel.panel(), tag + "-video");
    SaveScreenshot(tag + "-video-screen");

    ShowLayout(panel, kWebLayout, dpi);
    ExpectLaidOut(panel, kWebLayout, dpi);
    ASSERT_EQ(panel.ItemCount("图标列表框EX1"), 1);
    ExpectListItemsScaled(panel, "图标列表框EX1", kCatalogCell, dpi, true);
    ExpectPreviewScaled(panel, dpi);

    // The page reports the scale as its devicePixelRatio, and its frames fill the
    // screen at its own resolution.
    ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 60000)) << "no browser";
    panel.ClickItem("图标列表框EX1", 1);
    MoveMouseTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 10, GetSystemMetrics(SM_CYSCREEN) - 10});
    const int ratio = At(100, dpi);
    COLORREF shown = 0;
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(shown = WallpaperPixel(), RGB(ratio, 255, 40), 6); }, 30000))
        << "the page shows " << GetRValue(shown) << "," << GetGValue(shown) << "," << GetBValue(shown)
        << ": devicePixelRatio x 100 in red should be " << ratio << ", green 255 for a page as wide as the screen";
    SavePanelShot(panel.panel(), tag + "-web");
    SaveScreenshot(tag + "-web-screen");
    ExpectMenuAndColorWindowScaled(panel, dpi, tag);

    // Moved to a monitor of another DPI: the suggested rectangle, then every control at
    // its designed place at the new scale.
    const UINT other = dpi == 96 ? 192 : 96;
    GetWindowRect(panel.panel(), &window);
    const RECT suggested{window.left, window.top, window.left + At(kWebLayout.width, other),
                         window.top + At(kPanelHeight, other)};
    SendDpiChanged(panel.panel(), panel.processId(), other, suggested);
    MoveMouseTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 10, GetSystemMetrics(SM_CYSCREEN) - 10});
    PumpMessages(600);
    ExpectLaidOut(panel, kWebLayout, other);
    ExpectShadowAround(panel.panel(), other);
    ExpectListItemsScaled(panel, "图标列表框EX1", kCatalogCell, other, true);
    ExpectPreviewScaled(panel, other);
    SavePanelShot(panel.panel(), tag + "-web-moved-to-" + std::to_string(other));
    ShowLayout(panel, kVideoLayout, other);
    ExpectLaidOut(panel, kVideoLayout, other);
    ExpectListItemsScaled(panel, "超级列表框1", SIZE{0, kVideoItemHeight}, other, false);
    SavePanelShot(panel.panel(), tag + "-video-moved-to-" + std::to_string(other));
    SaveScreenshot(tag + "-moved-screen");
    // The focus ring on the first control, to look at.
    panel.Key(VK_TAB);
    PumpMessages(300);
    SaveScreenshot(tag + "-focus-screen");
    EXPECT_TRUE(program.Close());
}

}  // namespace
