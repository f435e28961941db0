#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <thread>
#include <vector>

#include "ToolkitTest.h"
#include "toolkit/EditBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/SkinWindow.h"

namespace {
using namespace lvtest;
using lv::toolkit::SkinWindow;

// A top-level window that records its own minimise and close events.
class Frame : public lv::WindowBase<Frame> {
public:
    Frame() {
        lv::RegisterWindowClassOnce("Lumivane.SkinTestFrame", StaticProcedure);
        CreateWindowExA(0, "Lumivane.SkinTestFrame", "Lumivane", WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX, 100,
                        100, 436, 300, nullptr, nullptr, GetModuleHandleA(nullptr), this);
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
    }
    ~Frame() { DestroyWindow(hwnd_); }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOSE) {
            ++closes;
            return 0;
        }
        if (message == WM_SIZE && wParam == SIZE_MINIMIZED) ++minimised;
        return DefaultProcedure(message, wParam, lParam);
    }
    int closes = 0;
    int minimised = 0;
};

class SkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(skin.Create(frame.hwnd(), "窗口EX1", "Lumivane"));
        skin.onTitleButton = [this](int button) { buttons.push_back(button); };
        Settle(100);
    }
    POINT ButtonCentre(int button) const {
        RECT r = skin.ButtonRect(button);
        return TestWindow::ScreenOf(skin.hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    Frame frame;
    SkinWindow skin;
    std::vector<int> buttons;
};

TEST_F(SkinWindowTest, TitleButtonOneRaisesTheButtonEvent) {
    Click(ButtonCentre(SkinWindow::kSkinButton));
    EXPECT_EQ(buttons, std::vector<int>{1});
    EXPECT_EQ(frame.closes, 0);
    EXPECT_EQ(frame.minimised, 0);
}

TEST_F(SkinWindowTest, CloseButtonRaisesTheWindowsCloseEvent) {
    Click(ButtonCentre(SkinWindow::kCloseButton));
    EXPECT_EQ(frame.closes, 1);
    EXPECT_TRUE(buttons.empty());
}

TEST_F(SkinWindowTest, MinimiseButtonMinimisesTheWindow) {
    Click(ButtonCentre(SkinWindow::kMinimiseButton));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(frame.hwnd()) != FALSE; }, 3000));
    EXPECT_EQ(frame.minimised, 1);
    EXPECT_TRUE(buttons.empty());
}

TEST_F(SkinWindowTest, DraggingTheTitleMovesTheWindow) {
    // The move loop runs inside the press, on this thread: the rest of the drag comes
    // from another thread, as the user's hand would.
    std::thread hand([] {
        Sleep(300);
        for (int step = 1; step <= 10; ++step) {
            SetCursorPos(250 + step * 6, 115 + step * 4);
            INPUT move{};
            move.type = INPUT_MOUSE;
            move.mi.dwFlags = MOUSEEVENTF_MOVE;
            SendInput(1, &move, sizeof move);
            Sleep(30);
        }
        INPUT up{};
        up.type = INPUT_MOUSE;
        up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(1, &up, sizeof up);
    });
    Press(TestWindow::ScreenOf(skin.hwnd(), 150, 15));
    Settle(600);
    hand.join();
    Settle(200);
    RECT r{};
    GetWindowRect(frame.hwnd(), &r);
    EXPECT_EQ(r.left, 160);
    EXPECT_EQ(r.top, 140);
}

TEST_F(SkinWindowTest, CoversTheFrameAndFollowsItsSize) {
    RECT client{}, covered{};
    GetClientRect(frame.hwnd(), &client);
    GetClientRect(skin.hwnd(), &covered);
    EXPECT_TRUE(EqualRect(&client, &covered));
    SetWindowPos(frame.hwnd(), nullptr, 0, 0, 844, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(skin.hwnd(), &covered);
    EXPECT_EQ(covered.right, 844);
}

TEST_F(SkinWindowTest, ADpiChangeScalesTheFrameAndEveryControlInIt) {
    lv::toolkit::Label label;
    ASSERT_TRUE(label.Create(skin.hwnd(), "标签EX3", 20, 40, 48, 26, "音量："));
    // Moved to a monitor at 144 DPI: Windows suggests the frame's new rectangle.
    RECT suggested{100, 100, 100 + 654, 100 + 450};
    SendMessageA(frame.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT client{}, covered{}, labelRect{};
    GetClientRect(frame.hwnd(), &client);
    GetClientRect(skin.hwnd(), &covered);
    EXPECT_EQ(client.right, 654);
    EXPECT_TRUE(EqualRect(&client, &covered)) << "the skin no longer covers the frame";
    GetWindowRect(label.hwnd(), &labelRect);
    MapWindowPoints(nullptr, skin.hwnd(), reinterpret_cast<POINT*>(&labelRect), 2);
    EXPECT_EQ(labelRect.left, 30);
    EXPECT_EQ(labelRect.top, 60);
    EXPECT_EQ(labelRect.right - labelRect.left, 72);
    EXPECT_EQ(labelRect.bottom - labelRect.top, 39);
}

// Controls keep their designed places: DPI changes one after the other end on the
// designed place times the last scale, without the rounding of each step adding up, for
// controls inside a group too, and an edit box's text takes the font for the new scale.
TEST_F(SkinWindowTest, DpiChangesInARowLayTheControlsOutFromTheirDesignedPlaces) {
    lv::toolkit::GroupBox group;
    ASSERT_TRUE(group.Create(skin.hwnd(), "分组框EX2", 8, 272 - 250, 160, 96, "壁纸自动更换"));
    lv::toolkit::EditBox box;
    ASSERT_TRUE(box.Create(group.hwnd(), "编辑框EX1", 118, 66, 27, 24, "10"));
    lv::toolkit::Label label;
    ASSERT_TRUE(label.Create(skin.hwnd(), "标签EX3", 3, 57, 47, 25, "音量："));
    for (UINT dpi : {120u, 144u, 168u, 120u, 192u, 96u, 144u}) {
        RECT window{};
        GetWindowRect(frame.hwnd(), &window);
        RECT suggested{window.left, window.top, window.left + MulDiv(436, dpi, 96), window.top + MulDiv(300, dpi, 96)};
        SendMessageA(frame.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        auto placed = [](HWND control) {
            RECT r{};
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT b = placed(box.hwnd()), l = placed(label.hwnd());
        const RECT wantBox{MulDiv(118, dpi, 96), MulDiv(66, dpi, 96), MulDiv(118, dpi, 96) + MulDiv(27, dpi, 96),
                           MulDiv(66, dpi, 96) + MulDiv(24, dpi, 96)};
        const RECT wantLabel{MulDiv(3, dpi, 96), MulDiv(57, dpi, 96), MulDiv(3, dpi, 96) + MulDiv(47, dpi, 96),
                             MulDiv(57, dpi, 96) + MulDiv(25, dpi, 96)};
        EXPECT_TRUE(EqualRect(&b, &wantBox)) << "the edit box at " << dpi << " DPI: " << b.left << "," << b.top << " "
                                             << b.right - b.left << "x" << b.bottom - b.top;
        EXPECT_TRUE(EqualRect(&l, &wantLabel)) << "the label at " << dpi << " DPI: " << l.left << "," << l.top << " "
                                               << l.right - l.left << "x" << l.bottom - l.top;
        HWND edit = GetWindow(box.hwnd(), GW_CHILD);
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), sizeof font, &font));
        EXPECT_EQ(font.lfHeight, -MulDiv(9, static_cast<int>(dpi), 72)) << "the edit's font at " << dpi << " DPI";
    }
}

TEST_F(SkinWindowTest, OpacityMakesTheFrameLayeredWithThatAlpha) {
    struct Case { int opacity; BYTE alpha; };
    for (Case c : {Case{0, 0}, Case{128, 128}, Case{255, 255}, Case{300, 255}, Case{-5, 0}}) {
        skin.SetOpacity(c.opacity);
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(frame.hwnd(), nullptr, &alpha, &flags));
        EXPECT_EQ(alpha, c.alpha);
        EXPECT_TRUE(flags & LWA_ALPHA);
        EXPECT_EQ(skin.opacity(), c.alpha);
    }
}

TEST_F(SkinWindowTest, BothColourSettingsAreSetTogether) {
    skin.SetColour(0xFF102030);
    EXPECT_EQ(skin.firstColour(), 0xFF102030u);
    EXPECT_EQ(skin.secondColour(), 0xFF102030u);
    Settle(100);
    POINT band = TestWindow::ScreenOf(skin.hwnd(), 200, 4);
    EXPECT_TRUE(ColourNear(ScreenPixel(band.x, band.y), RGB(0x10, 0x20, 0x30), 4));
}

// The title's ink by the band's lightness: dark on lime and yellow, white on deep colours.
// Read on the product mark left of the title, drawn in the ink.
TEST_F(SkinWindowTest, TheTitleInkIsDarkOnLightBandsAndWhiteOnDarkOnes) {
    struct Case { COLORREF band; bool whiteInk; };
    const Case cases[] = {{RGB(0, 255, 0), false},   {RGB(255, 255, 0), false}, {RGB(0, 200, 55), false},
                          {RGB(0, 0, 128), true},    {RGB(0, 0, 0), true},      {RGB(128, 0, 128), true},
                          {RGB(240, 240, 240), false}};
    for (const Case& c : cases) {
        skin.SetColour(lv::toolkit::MakeArgb(255, GetRValue(c.band), GetGValue(c.band), GetBValue(c.band)));
        Settle(100);
        POINT mark = TestWindow::ScreenOf(skin.hwnd(), 13, 17);
        COLORREF ink = ScreenPixel(mark.x, mark.y);
        int lightness = GetRValue(ink) + GetGValue(ink) + GetBValue(ink);
        if (c.whiteInk) EXPECT_GT(lightness, 600) << std::hex << c.band;
        else EXPECT_LT(lightness, 250) << std::hex << c.band;
    }
    SaveScreenshot("toolkit-skin-title-ink");
}

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR counter) {
    if (message == WM_PAINT) ++*reinterpret_cast<int*>(counter);
    return DefSubclassProc(window, message, wParam, lParam);
}

// While the panel is hidden or minimised, colour steps are taken but nothing is drawn;
// shown again, the skin has the colour of now, not the one it was hidden with.
TEST_F(SkinWindowTest, AHiddenOrMinimisedSkinTakesEachColourButPaintsOnlyWhenShown) {
    struct Case { const char* name; int hide; };
    for (Case c : {Case{"hidden", SW_HIDE}, Case{"minimised", SW_MINIMIZE}}) {
        skin.SetColour(0xFF000000);
        Settle(100);
        int paints = 0;
        ASSERT_TRUE(SetWindowSubclass(skin.hwnd(), CountPaints, 1, reinterpret_cast<DWORD_PTR>(&paints)));
        ShowWindow(frame.hwnd(), c.hide);
        Settle(100);
        paints = 0;
        for (int step = 1; step <= 20; ++step) {
            skin.SetColour(lv::toolkit::MakeArgb(255, step * 10, 40, 0));
            PumpMessages(10);
        }
        Settle(100);
        EXPECT_EQ(paints, 0) << c.name;
        EXPECT_EQ(skin.firstColour(), lv::toolkit::MakeArgb(255, 200, 40, 0)) << c.name;
        ShowWindow(frame.hwnd(), SW_RESTORE);
        SetForegroundWindow(frame.hwnd());
        Settle(300);
        EXPECT_GT(paints, 0) << c.name;
        POINT band = TestWindow::ScreenOf(skin.hwnd(), 200, 4);
        EXPECT_TRUE(ColourNear(ScreenPixel(band.x, band.y), RGB(200, 40, 0), 4)) << c.name;
        RemoveWindowSubclass(skin.hwnd(), CountPaints, 1);
    }
}

}  // namespace
