#include "app/MainWindow.h"

#include <windowsx.h>

#include "app/Application.h"
#include "app/Privileges.h"
#include "app/SingleInstance.h"
#include "base/Handles.h"
#include "base/RunDirectory.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "resource.h"

namespace lv {
namespace {
constexpr int kTitleHeight = 32;
constexpr int kInitialWidth = 1107;
constexpr int kInitialHeight = 656;
constexpr int kVideoLayoutWidth = 436;
}  // namespace

bool MainWindow::Create() {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM));
    RegisterWindowClassOnce(kClassName, StaticProcedure, CS_DBLCLKS, nullptr, icon);
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, kClassName, kCaption,
                                  WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, 50, 50,
                                  kInitialWidth, kInitialHeight, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!window) return false;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return true;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_PAINT: OnPaint(); return 0;
    case WM_NCHITTEST: return OnHitTest(lParam);
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefaultProcedure(message, wParam, lParam);
}

LRESULT MainWindow::OnCreate() {
    App().mainWindow = hwnd_;
    App().catalogRoot = RunDirectory() + "\\weidong";
    EnsureSingleInstance("1g794");
    SetWindowPos(hwnd_, nullptr, 0, 0, kVideoLayoutWidth, kInitialHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableDebugPrivilege();
    SetHighPriority();
    CreateLibraryControls();
    FillVideoList(videoList_, RunDirectory());
    FillWebCatalog(webList_, *App().panelImageList, titleFontHolder_, folderNameFontHolder_, App().catalogRoot);
    return 0;
}

void MainWindow::CreateLibraryControls() {
    videoList_.Create(hwnd_, "超级列表框1", 170, 52, 262, 600);
    webList_.Create(hwnd_, "图标列表框EX1", 434, 52, 670, 600);
    // Font holders only: their fonts are read when the catalog is filled.
    titleFontHolder_.Create(hwnd_, "标签EX1", 40, 424, 72, 72);
    titleFontHolder_.SetFont(toolkit::Font::SimSun(12));
    folderNameFontHolder_.Create(hwnd_, "标签EX4", 40, 544, 72, 56);
    folderNameFontHolder_.SetFont(toolkit::Font::SimSun());
}

void MainWindow::OnPaint() {
    PaintScope paint(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    UniqueBrush body(CreateSolidBrush(RGB(246, 247, 249)));
    FillRect(paint.dc(), &client, body.get());
    RECT title = client;
    title.bottom = kTitleHeight;
    UniqueBrush band(CreateSolidBrush(RGB(32, 36, 44)));
    FillRect(paint.dc(), &title, band.get());
    SetBkMode(paint.dc(), TRANSPARENT);
    SetTextColor(paint.dc(), RGB(255, 255, 255));
    title.left += 12;
    DrawTextA(paint.dc(), kCaption, -1, &title, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

LRESULT MainWindow::OnHitTest(LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd_, &point);
    return point.y < kTitleHeight ? HTCAPTION : HTCLIENT;
}

void MainWindow::OnClose() { DestroyWindow(hwnd_); }

}  // namespace lv
