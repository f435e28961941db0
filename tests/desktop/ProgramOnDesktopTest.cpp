/*
 * Runs the real program against a classic shell and judges the result from outside, by window
 * relations and by pixels on the screen. Three sample points prove the stacking: black beside the
 * panel, something else on the panel, and the icon's colour at the left edge.
 */
#include <gtest/gtest.h>

#include "DesktopShellFixture.h"
#include "ProgramFixture.h"
#include "ShellProtocol.h"

namespace {

using namespace lvtest;

HWND HostWindowOf(DWORD processId, HWND progman) {
    HWND child = nullptr;
    while ((child = FindWindowExA(progman, child, "Lumivane.HostWindow", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        // Matching the process id as well as the class rules out a host that belongs to another
        // running copy.
        if (owner == processId) return child;
    }
    return nullptr;
}

TEST(ProgramOnDesktop, StartUpPutsABlackScreenSizedHostBehindTheIconsWithThePanelInFront) {
    DesktopShell shell("classic");
    ASSERT_TRUE(shell.started());
    ProgramFixture program;
    Process* copy = nullptr;
    HWND panel = program.StartAndWaitForPanel(&copy);
    ASSERT_NE(panel, nullptr);

    HWND host = HostWindowOf(copy->id, shell.progman());
    ASSERT_NE(host, nullptr) << "the host is not inside Progman";
    EXPECT_EQ(GetWindow(host, GW_OWNER), panel);
    EXPECT_TRUE(IsWindowVisible(host));
    RECT r{};
    GetWindowRect(host, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));

    RECT panelRect{};
    GetWindowRect(panel, &panelRect);
    // Halfway between the panel's right edge and the screen's: an edge at 850 on a 1280 pixel wide
    // screen gives x = 1065.
    POINT outside{(panelRect.right + GetSystemMetrics(SM_CXSCREEN)) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    POINT inside{(panelRect.left + panelRect.right) / 2, (panelRect.top + panelRect.bottom) / 2};
    // Other processes do the painting, so the pixels are polled rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(outside.x, outside.y), RGB(0, 0, 0)); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !ColourNear(ScreenPixel(inside.x, inside.y), RGB(0, 0, 0)); }, 5000))
        << "the host covers the panel";
    // The panel at 50, 50 leaves the left edge of the first icon uncovered.
    POINT icon{desktopshell::IconPicture(0).left + 4, desktopshell::IconPictureMiddle(0).y};
    // If the panel reached over this point, the sample would show the panel and say nothing about
    // the icons.
    ASSERT_LT(icon.x, panelRect.left);
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(icon.x, icon.y), desktopshell::kPictureColour); }, 5000))
        << "the icons are not in front";
    SaveScreenshot("desktop-program");
}

}  // namespace
