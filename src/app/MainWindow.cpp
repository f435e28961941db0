#include "app/MainWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>

#include "app/Application.h"
#include "app/Privileges.h"
#include "app/SingleInstance.h"
#include "app/StandAside.h"
#include "base/FileBytes.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "app/WallpaperRecovery.h"
#include "desktop/HostWindow.h"
#include "panel/Shadow.h"
#include "panel/SplashWindow.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "web/WebWallpaper.h"
#include "resource.h"
#include "settings/Settings.h"
#include "video/VideoPlayer.h"
#include "video/VolumeSlider.h"

#include <string>

namespace lv {
namespace {
constexpr int kInitialWidth = 1107;
constexpr int kInitialHeight = 656;
constexpr int kVideoLayoutWidth = 436;
constexpr int kWebLayoutWidth = 844;
constexpr toolkit::Argb kOpaqueBlack = 0xFF000000;
constexpr DWORD kFadeStepMs = 8;
constexpr UINT_PTR kFadeOutTimer = 0x5E13;
constexpr UINT_PTR kHostRecoveryTimer = 0x5E14;
constexpr UINT kHostRecoveryPollMs = 50;
constexpr int kHostRecoveryTries = 200;  // ten seconds for the old desktop to go
// A start this soon after Windows started is a start with Windows: the panel waits in
// the notification area.
constexpr DWORD kStartedWithWindowsMs = 300000;

TickCountSource g_tickCount = GetTickCount;

void CreateVideoEngine(HWND surface, int x, int y, int width, int height) {
    App().videoPlayer->Create(surface, x, y, width, height);
}

void LoadWallpaperHost(HWND owner) {
    SetHostWindowEngineSteps({CreateBrowserOnSurface, CreateVideoEngine, RememberShownWallpaper, RestoreShownWallpaper});
    LoadHostWindow(owner);
}
}  // namespace

void SetTickCountSourceForTesting(TickCountSource source) { g_tickCount = source ? source : GetTickCount; }

bool MainWindow::Create() {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM));
    RegisterWindowClassOnce(kClassName, StaticProcedure, CS_DBLCLKS, nullptr, icon);
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, kClassName, kCaption,
                                  WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, 50, 50,
                                  kInitialWidth, kInitialHeight, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!window) {
        LV_LOG_LAST_ERROR("CreateWindowEx MainWindow");
        return false;
    }
    // Minimised, the panel hides itself at once and only the notification icon is left.
    ShowWindow(window, startMinimised_ ? SW_SHOWMINNOACTIVE : SW_SHOW);
    UpdateWindow(window);
    return true;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TrayIcon::TaskbarCreatedMessage()) {
        OnShellRestarted();
        return 0;
    }
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SIZE: OnSize(wParam); break;
    case TrayIcon::kCallbackMessage: OnTrayIcon(lParam); return 0;
    case WM_TIMER:
        switch (wParam) {
        case TrayClickFilter::kTimerId: OnTrayAction(trayClicks_.OnTimer(hwnd_)); return 0;
        case kFadeOutTimer: OnFadeOutTick(); return 0;
        case kHostRecoveryTimer: OnHostRecoveryTick(); return 0;
        }
        break;
    case WM_DESTROY:
        StopStandingAside();
        PostQuitMessage(0);
        return 0;
    }
    return DefaultProcedure(message, wParam, lParam);
}

LRESULT MainWindow::OnCreate() {
    App().mainWindow = hwnd_;
    App().catalogRoot = RunDirectory() + "\\weidong";
    EnsureSingleInstance("1g794");
    skin_.Create(hwnd_, "窗口EX1", kCaption);
    skin_.SetOpacity(0);  // invisible until the fade-in
    skin_.SetColour(kOpaqueBlack);
    skin_.onTitleButton = [this](int button) { OnSkinButton(button); };
    SetWindowPos(hwnd_, nullptr, 0, 0, kVideoLayoutWidth, kInitialHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    toolkit::ImageList& images = *App().panelImageList;
    images.Clear();
    App().checkMarkPicture = images.PictureAt(images.Add(ResourceBytes(IDR_CHECKMARK_PNG)));
    CreatePopupMenus();
    EnableDebugPrivilege();
    SetHighPriority();
    CreateLibraryControls();
    ShowSplashAndShadow();
    fadeInTimer_.Create(hwnd_, "时钟3", 0);
    fadeInTimer_.onTick = [this] { OnFadeInTick(); };
    fadeInTimer_.SetPeriod(1);
    LoadWallpaperHost(hwnd_);
    StartStandingAside(*App().videoPlayer);
    trayIcon_.Add(hwnd_, IDI_PROGRAM);
    ApplySavedSettings();
    const std::string last = ReadSetting("Catalog");
    FillVideoList(videoList_, RunDirectory());
    FillWebCatalog(webList_, *App().panelImageList, titleFontHolder_, folderNameFontHolder_, App().catalogRoot,
                   App().previewDecoder.get());
    if (!last.empty()) RestoreLastWallpaper(last);
    startMinimised_ = g_tickCount() < kStartedWithWindowsMs;
    return 0;
}

void MainWindow::ShowSplashAndShadow() {
    ShowSplash(hwnd_, ResourceBytes(IDR_SPLASH_GIF));
    SetShadowPictures({App().firstMemoryImage.get(), ResourceBytes(IDR_SHADOW5_PNG)},
                      {App().secondMemoryImage.get(), ResourceBytes(IDR_SHADOW10_PNG)});
    AttachShadow(hwnd_, 0, 5);
}

void MainWindow::ApplySavedSettings() {
    SetVolumeSliderPosition(LeadingInteger(ReadSetting("音量", "0")));
    // The key is read twice on purpose: a value other than "1" and "0" keeps the video
    // layout yet restores through the web branch.
    if (ReadSetting("动态壁纸", "1") == "1") App().videoMode = true;
    if (ReadSetting("动态壁纸", "1") == "0") {
        App().videoMode = false;
        ApplyWebLayout();
    }
}

void MainWindow::ApplyWebLayout() {
    SetWindowPos(hwnd_, nullptr, 0, 0, kWebLayoutWidth, kInitialHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    videoList_.Move(923, 52);
    webList_.Move(170, 52);
}

void MainWindow::RestoreLastWallpaper(const std::string& last) {
    if (App().videoMode) RestoreVideo(last);
    else RestoreWebWallpaper(last);
}

void MainWindow::RestoreVideo(const std::string& last) {
    VideoPlayer& player = *App().videoPlayer;
    if (player.Open(last) != 0) {
        ShowWindow(HostWindowHandle(), SW_SHOWNA);
        player.SetVolume(VolumeSliderPosition());
    }
    const std::string name(LastPiece(CurrentVideoPath(), "\\"));
    for (int item = 1; item <= videoList_.ItemCount(); ++item) {
        if (videoList_.ItemText(item) != name) continue;
        videoList_.SetSelection(item);
        videoList_.SetItemIcon(item, App().checkMarkPicture);
        videoList_.RedrawItem(item);
        App().markedVideoItem = item;
        break;
    }
}

void MainWindow::RestoreWebWallpaper(const std::string& last) {
    // last is catalog root + "\" + folder + "\index.html": the folder is the piece
    // before the last one.
    std::string_view rest(last);
    const std::string_view fileName = LastPiece(rest, "\\");
    if (fileName.size() == rest.size()) return;  // fewer than two pieces
    rest.remove_suffix(fileName.size() + 1);
    const std::string folder(LastPiece(rest, "\\"));
    for (int item = 1; item <= webList_.ItemCount(); ++item) {
        if (webList_.ItemText(item, 3) != folder) continue;
        LoadWebWallpaper(folder);
        webList_.Select(item);
        ShowWindow(VideoSurface(), SW_HIDE);
        break;
    }
}

void MainWindow::CreateLibraryControls() {
    // The skin covers the client area; the controls live inside it.
    HWND body = skin_.hwnd() ? skin_.hwnd() : hwnd_;
    videoList_.Create(body, "超级列表框1", 170, 52, 262, 600);
    webList_.Create(body, "图标列表框EX1", 434, 52, 670, 600);
    // Font holders only: their fonts are read when the catalog is filled.
    titleFontHolder_.Create(body, "标签EX1", 40, 424, 72, 72);
    titleFontHolder_.SetFont(toolkit::Font::SimSun(12));
    folderNameFontHolder_.Create(body, "标签EX4", 40, 544, 72, 56);
    folderNameFontHolder_.SetFont(toolkit::Font::SimSun());
}

void MainWindow::CreatePopupMenus() {
    toolkit::MenuLook look;
    look.skin = ResourceBytes(IDR_MENU_SKIN);
    look.background = 0xFFFFFFFF;
    look.iconColumn = 0xFFFFFFFF;
    const int sizes[6] = {25, 3, 25, 25, 3, 3};
    std::copy(std::begin(sizes), std::end(sizes), look.sizes);

    toolkit::PopupMenu& skinMenu = *App().skinMenu;
    skinMenu.Create(look, OnSkinMenuItem);
    skinMenu.AddItem("渐变皮肤");
    skinMenu.AddItem("黑色皮肤");
    skinMenu.AddItem("使用其他颜色");

    toolkit::PopupMenu& folderMenu = *App().folderMenu;
    folderMenu.Create(look, OnFolderMenuItem);
    folderMenu.AddItem("打开目录");
}

void MainWindow::OnSkinButton(int button) {
    if (button == toolkit::SkinWindow::kSkinButton) App().skinMenu->PopUp(hwnd_);
}

void MainWindow::OnSkinMenuItem(int item, int code) {}

void MainWindow::OnFolderMenuItem(int item, int code) {}

void MainWindow::OnFadeInTick() {
    if (!fade_.running()) fade_.Start(skin_.opacity(), Fade::kIn, kFadeStepMs, [this](int o) { skin_.SetOpacity(o); });
    if (fade_.Advance()) fadeInTimer_.SetPeriod(0);
}

void MainWindow::OnSize(WPARAM kind) {
    if (kind == SIZE_MINIMIZED) ShowWindow(hwnd_, SW_HIDE);
}

void MainWindow::OnTrayIcon(LPARAM mouseMessage) {
    OnTrayAction(trayClicks_.Feed(hwnd_, TrayIcon::ActionCode(mouseMessage)));
}

// Only a single left click shows the panel; a double-click and the right button do nothing.
void MainWindow::OnTrayAction(TrayIcon::Action action) {
    if (action == TrayIcon::kLeftClick && !closing_) ShowPanel();
}

void MainWindow::ShowPanel() {
    ShowWindow(hwnd_, SW_RESTORE);
    ShowWindow(hwnd_, SW_SHOW);
    ShowWindow(hwnd_, SW_RESTORE);
    SetForegroundWindow(hwnd_);
}

// The shell came back: it knows no icons, and the wallpaper host may have gone down
// with the old desktop.
void MainWindow::OnShellRestarted() {
    if (closing_) return;
    trayIcon_.AddAgain();
    hostRecoveryTries_ = 0;
    OnHostRecoveryTick();
}

void MainWindow::OnHostRecoveryTick() {
    const HostRecovery result = RebuildHostWindowIfLost(hwnd_);
    if (result == HostRecovery::kWaitingForOldHost && ++hostRecoveryTries_ < kHostRecoveryTries) {
        SetTimer(hwnd_, kHostRecoveryTimer, kHostRecoveryPollMs, nullptr);
        return;
    }
    KillTimer(hwnd_, kHostRecoveryTimer);
    if (result == HostRecovery::kWaitingForOldHost) LV_LOG_ERROR("wallpaper host not rebuilt after a shell restart");
}

// Stops the video, takes the icon away, fades the panel out and ends the program; the
// window's own close processing never runs.
void MainWindow::OnClose() {
    if (closing_) return;
    closing_ = true;
    fadeInTimer_.SetPeriod(0);
    KillTimer(hwnd_, kHostRecoveryTimer);
    App().videoPlayer->Destroy();
    trayIcon_.Remove();
    EnableWindow(hwnd_, FALSE);
    fade_.Start(skin_.opacity(), Fade::kOut, kFadeStepMs, [this](int o) { skin_.SetOpacity(o); });
    SetTimer(hwnd_, kFadeOutTimer, USER_TIMER_MINIMUM, nullptr);
}

void MainWindow::OnFadeOutTick() {
    if (fade_.Advance()) EndProgram(0);
}

}  // namespace lv
