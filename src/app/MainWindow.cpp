#include "app/MainWindow.h"

#include <windowsx.h>

#include "app/Application.h"
#include "app/Privileges.h"
#include "app/SingleInstance.h"
#include "base/Handles.h"
#include "base/RunDirectory.h"
#include "desktop/HostWindow.h"
#include "web/WebWallpaper.h"
#include "resource.h"

namespace lv {
namespace {
constexpr int kTitleHeight = 32;
constexpr int kInitialWidth = 1107;
constexpr int kInitialHeight = 656;
constexpr int kVideoLayoutWidth = 436;

void CreateVideoEngine(HWND surface, int x, int y, int width, int height) {
    App().videoPlayer->Create(surface, x, y, width, height);
}

void LoadWallpaperHost(HWND owner) {
    SetHostWindowEngineSteps({CreateBrowserOnSurface, CreateVideoEngine});
    LoadHostWindow(owner);
}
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
    LoadWallpaperHost(hwnd_);
    return 0;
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
