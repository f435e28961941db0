#include "app/MainWindow.h"

#include <algorithm>
#include <iterator>

#include "app/Application.h"
#include "app/Privileges.h"
#include "app/SingleInstance.h"
#include "base/FileBytes.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "desktop/HostWindow.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "panel/LibraryLists.h"
#include "panel/MonitorChoice.h"
#include "panel/PanelEvents.h"
#include "panel/Rotation.h"
#include "panel/Shadow.h"
#include "panel/Skins.h"
#include "panel/SplashWindow.h"
#include "resource.h"
#include "settings/Settings.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {
constexpr int kInitialLeft = 50;
constexpr int kInitialTop = 50;
constexpr int kInitialWidth = 1107;
constexpr int kInitialHeight = 656;
// Room for four digits (the interval goes up to 1440 minutes), inside the group's card.
constexpr int kIntervalBoxLeft = 108;
constexpr int kIntervalBoxWidth = 46;
constexpr DWORD kFadeStepMs = 8;
constexpr UINT_PTR kFadeOutTimer = 0x5E13;
constexpr UINT_PTR kHostRecoveryTimer = 0x5E14;
constexpr UINT kHostRecoveryPollMs = 50;
constexpr int kHostRecoveryTries = 200;  // ten seconds for the old desktop to go
// Without a "TaskbarCreated" (a shell that ended and did not announce its successor) the
// host's loss is found, and a new desktop looked for, once a second.
constexpr UINT_PTR kHostWatchTimer = 0x5E15;
constexpr UINT_PTR kMonitorChangeTimer = 0x5E16;
constexpr UINT kMonitorChangeDelayMs = 300;
constexpr UINT kHostWatchMs = 1000;
// A start this soon after Windows started is a start with Windows: the panel waits in
// the notification area.
constexpr DWORD kStartedWithWindowsMs = 300000;

TickCountSource g_tickCount = GetTickCount;

toolkit::MenuLook PanelMenuLook() {
    toolkit::MenuLook look;
    look.skin = ResourceBytes(IDR_MENU_SKIN);
    look.background = 0xFFFFFFFF;
    look.iconColumn = 0xFFFFFFFF;
    const int sizes[6] = {25, 3, 25, 25, 3, 3};
    std::copy(std::begin(sizes), std::end(sizes), look.sizes);
    return look;
}
}  // namespace

void SetTickCountSourceForTesting(TickCountSource source) { g_tickCount = source ? source : GetTickCount; }

MainWindow::MainWindow(Application& app)
    : app_(app),
      panel_(controls_, app.videoPlayer(), app.folderMenu(), app.skinMenu(), app.gradientColour(),
             app.host(), app.monitorChoices(), app.monitorWallpapers(), app.webWallpaper()),
      monitorSelector_(app.monitorChoices()) {}

bool MainWindow::Create() {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM));
    RegisterWindowClassOnce(kClassName, StaticProcedure, CS_DBLCLKS, nullptr, icon);
    // The designed place and size at the scale of the monitor there.
    const toolkit::Scale scale(MonitorDpiAt(POINT{kInitialLeft, kInitialTop}));
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, kClassName, kCaption,
                                  WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, scale.Px(kInitialLeft),
                                  scale.Px(kInitialTop), scale.Px(kInitialWidth), scale.Px(kInitialHeight), nullptr,
                                  nullptr, GetModuleHandleA(nullptr), this);
    if (!window) {
        if (!anotherCopyRuns_) LV_LOG_LAST_ERROR("CreateWindowEx %s", kClassName);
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
        case kHostWatchTimer: OnHostWatchTick(); return 0;
        case kMonitorChangeTimer: OnMonitorChange(); return 0;
        }
        break;
    // Monitors came, went or changed size: the surfaces follow once the burst of
    // notifications is over.
    case WM_DISPLAYCHANGE: SetTimer(hwnd_, kMonitorChangeTimer, kMonitorChangeDelayMs, nullptr); break;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) SetTimer(hwnd_, kMonitorChangeTimer, kMonitorChangeDelayMs, nullptr);
        break;
    case WM_DESTROY:
        app_.standAside().Stop();
        PostQuitMessage(0);
        return 0;
    }
    return DefaultProcedure(message, wParam, lParam);
}

LRESULT MainWindow::OnCreate() {
    // A first start shows at once what the program does.
    const bool firstStart = GetFileAttributesA(SettingsPath().c_str()) == INVALID_FILE_ATTRIBUTES;
    controls_.window = hwnd_;
    CreateControls();
    panel::BindPanelEvents(panel_, volumeSaver_);

    SetCatalogRoot();
    if (!GuardSingleInstance()) return -1;
    SetVideoLayoutWidth();
    LoadCheckMark();
    CreateSkinMenu();
    CreateFolderMenu();
    CreateTrayMenu();
    RaisePrivilegeAndPriority();
    ShowSplash();
    AttachDropShadow();
    StartFadeIn();
    LoadWallpaperHost();
    app_.standAside().Start();
    AddNotificationIcon();
    RestoreVolume();
    RestoreLayout();
    RestoreAutorunBox();
    RestoreRotation();
    RestoreSkin();
    const std::string last = ReadSetting("Catalog");
    FillLists();
    if (firstStart) ShowFirstWallpaper();
    else RestoreLastWallpaper(last);
    MinimiseWhenStartedWithWindows();
    return 0;
}

// The controls, as designed. Positions inside a group are relative to it.

void MainWindow::CreateControls() {
    controls_.skin.Create(hwnd_, "窗口EX1", kCaption);
    controls_.skin.SetOpacity(0);  // invisible until the fade-in
    controls_.skin.SetColour(panel::kOpaqueBlack);
    controls_.skin.onTitleButton = [this](int button) { panel::OnSkinButton(panel_, button); };
    HWND body = controls_.skin.hwnd() ? controls_.skin.hwnd() : hwnd_;
    CreateVideoGroup(body);
    CreateKindGroup(body);
    CreateRotationGroup(body);
    CreateLists(body);
    CreateTimers();
}

void MainWindow::CreateVideoGroup(HWND body) {
    panel::PanelControls& c = controls_;
    c.videoGroup.Create(body, "分组框EX3", 8, 34, 160, 112, "动态壁纸设置");
    HWND group = c.videoGroup.hwnd();
    // Made in the order Tab visits them: the buttons row, then the slider, then the box.
    c.refreshButton.Create(group, "按钮2", 6, 24, 75, 32, "刷新目录");
    c.pauseButton.Create(group, "按钮1", 81, 24, 75, 32, "暂停");
    c.volumeLabel.Create(group, "标签EX3", 3, 57, 48, 26, "音量：");
    c.volume.Create(group, "音量", 38, 56, 118, 26);
    c.volume.SetPosition(0);
    app_.SetVolumeSlider(&c.volume);
    c.autorunBox.Create(group, "选择框1", 10, 82, 120, 24, "开机自动启动");
}

void MainWindow::CreateKindGroup(HWND body) {
    panel::PanelControls& c = controls_;
    c.kindGroup.Create(body, "分组框EX1", 8, 146, 160, 94, "壁纸类型");
    HWND group = c.kindGroup.hwnd();
    c.videoModeButton.Create(group, "单选框EX1", 32, 28, 96, 24, "动态壁纸");
    c.webModeButton.Create(group, "单选框EX2", 32, 59, 96, 24, "微动态壁纸");
    // Its place (21, 88 in the group) reaches below the group's card, so it sits on the
    // skin at that place, where it stays whole.
    c.changeButton.Create(body, "按钮3", 8 + 21, 146 + 88, 120, 32, "更换背景");
}

void MainWindow::CreateRotationGroup(HWND body) {
    panel::PanelControls& c = controls_;
    c.rotationGroup.Create(body, "分组框EX2", 8, 272, 160, 96, "壁纸自动更换");
    HWND group = c.rotationGroup.hwnd();
    c.rotationBox.Create(group, "选择框2", 12, 33, 120, 24, "自动更换壁纸");
    c.intervalLabel.Create(group, "标签EX2", 8, 64, 104, 26, "更换间隔（分）：");
    c.intervalBox.Create(group, "编辑框EX1", kIntervalBoxLeft, 66, kIntervalBoxWidth, 24, panel::kDefaultRotationMinutes);
    c.intervalBox.SetDigitsOnly(true);
}

void MainWindow::CreateLists(HWND body) {
    panel::PanelControls& c = controls_;
    c.videoList.Create(body, "超级列表框1", 170, 52, 262, 600);
    c.webList.Create(body, "图标列表框EX1", 434, 52, 670, 600);
    // Font holders only: their fonts are read when the catalog is filled.
    c.titleFontHolder.Create(body, "标签EX1", 40, 424, 72, 72);
    c.titleFontHolder.SetFont(toolkit::Font::SimSun(12));
    c.folderNameFontHolder.Create(body, "标签EX4", 40, 544, 72, 56);
    c.folderNameFontHolder.SetFont(toolkit::Font::SimSun());
}

void MainWindow::CreateTimers() {
    controls_.rotationTimer.Create(hwnd_, "时钟1", 0);
    controls_.gradientTimer.Create(hwnd_, "时钟2", 0);
    controls_.gradientTimer.onTick = [this] { panel::OnGradientTick(panel_); };
    controls_.fadeTimer.Create(hwnd_, "时钟3", 0);
    controls_.fadeTimer.onTick = [this] { OnFadeInTick(); };
}

// Start-up steps.

void MainWindow::SetCatalogRoot() { panel_.catalogRoot = RunDirectory() + "\\weidong"; }

bool MainWindow::GuardSingleInstance() {
    anotherCopyRuns_ = !EnsureSingleInstance(kRunningCopyEventName);
    return !anotherCopyRuns_;
}

void MainWindow::SetVideoLayoutWidth() { panel::SetPanelWidth(hwnd_, panel::kVideoLayoutWidth); }

void MainWindow::LoadCheckMark() {
    toolkit::ImageList& images = app_.panelImageList();
    images.Clear();
    panel_.checkMarkPicture = images.PictureAt(images.Add(ResourceBytes(IDR_CHECKMARK_PNG)));
}

void MainWindow::CreateSkinMenu() {
    panel_.skinMenu.Create(PanelMenuLook(),
                           [this](int item, int code) { panel::OnSkinMenuItem(panel_, item, code); });
    panel::AddSkinMenuItems(panel_.skinMenu);
}

void MainWindow::CreateFolderMenu() {
    panel_.menuLook = PanelMenuLook();
    panel_.folderMenu.Create(panel_.menuLook,
                             [this](int item, int code) { panel::OnFolderMenuItem(panel_, item, code); });
    panel_.folderMenu.AddItem("打开目录");
}

enum TrayMenuItem { kShowPanelItem = 1, kPauseItem, kNextWallpaperItem, kExitItem };

void MainWindow::CreateTrayMenu() {
    trayMenu_.Create(PanelMenuLook(), [this](int item, int code) { OnTrayMenuItem(item, code); });
    trayMenu_.AddItem("显示面板");
    trayMenu_.AddItem(controls_.pauseButton.caption());  // "暂停" or "播放", as the button reads
    trayMenu_.AddItem("下一个壁纸");
    trayMenu_.AddItem("退出");
}

void MainWindow::RaisePrivilegeAndPriority() {
    EnableDebugPrivilege();
    SetHighPriority();
}

// The splash: shown modally, owned by the panel; returns when it has destroyed itself.
void MainWindow::ShowSplash() { lv::ShowSplash(hwnd_, ResourceBytes(IDR_SPLASH_GIF)); }

// The soft shadow around the panel (colour 0, size 5).
void MainWindow::AttachDropShadow() {
    SetShadowPictures({&app_.shadowImage5(), ResourceBytes(IDR_SHADOW5_PNG)},
                      {&app_.shadowImage10(), ResourceBytes(IDR_SHADOW10_PNG)});
    AttachShadow(hwnd_, 0, 5);
}

// "时钟3" at 1 ms: the panel fades in once start-up has returned to the message loop.
void MainWindow::StartFadeIn() { controls_.fadeTimer.SetPeriod(1); }

// The host is built again after a shell restart, with the wallpaper it showed.
void MainWindow::LoadWallpaperHost() {
    app_.wallpaperEngines().SetPanelWindow(hwnd_);
    app_.host().Load(hwnd_);
    SetTimer(hwnd_, kHostWatchTimer, kHostWatchMs, nullptr);
    monitorSelector_.Rebuild(controls_.skin.hwnd() ? controls_.skin.hwnd() : hwnd_, app_.host().MonitorCount());
}

void MainWindow::OnMonitorChange() {
    KillTimer(hwnd_, kMonitorChangeTimer);
    app_.host().FollowMonitorChange();
    monitorSelector_.Rebuild(controls_.skin.hwnd() ? controls_.skin.hwnd() : hwnd_, app_.host().MonitorCount());
}

// The panel's icon in the notification area.
void MainWindow::AddNotificationIcon() { trayIcon_.Add(hwnd_, IDI_PROGRAM); }

void MainWindow::RestoreVolume() {
    controls_.volume.SetPosition(LeadingInteger(ReadSetting("音量", "0")));
}

void MainWindow::RestoreLayout() {
    // The key is read twice on purpose: a value other than "1" and "0" keeps the video
    // layout and the buttons as created, yet restores through the web branch.
    if (ReadSetting("动态壁纸", "1") == "1") {
        controls_.videoModeButton.SetChecked(true);
        controls_.webModeButton.SetChecked(false);
        panel_.videoMode = true;
    }
    if (ReadSetting("动态壁纸", "1") == "0") {
        controls_.videoModeButton.SetChecked(false);
        controls_.webModeButton.SetChecked(true);
        panel_.videoMode = false;
        panel::ApplyWebLayout(panel_);
    }
}

void MainWindow::RestoreAutorunBox() {
    // The autorun entry itself is left as it is.
    if (ReadSetting("自动启动", "0") == "1") controls_.autorunBox.SetChecked(true);
}

void MainWindow::RestoreRotation() { panel::RestoreRotation(panel_); }

void MainWindow::RestoreSkin() { panel::RestoreSkin(panel_); }

void MainWindow::FillLists() {
    FillVideoList(controls_.videoList, RunDirectory());
    FillWebCatalog(controls_.webList, app_.panelImageList(), controls_.titleFontHolder,
                   controls_.folderNameFontHolder, panel_.catalogRoot, &app_.previewDecoder());
}

// The path tells its kind where it can: files of earlier builds may save the kind of the
// layout beside the path of the other kind. Only a path of neither kind goes by the kind.
void MainWindow::RestoreLastWallpaper(const std::string& last) {
    if (last.empty()) return;
    if (NamesPageInWebFolder(last)) RestoreWebWallpaper(last);
    else if (IsVideoFileName(LastPiece(last, "\\"))) RestoreVideo(last);
    else if (panel_.videoMode) RestoreVideo(last);
    else RestoreWebWallpaper(last);
}

bool MainWindow::NamesPageInWebFolder(const std::string& last) const {
    const std::string root = panel_.catalogRoot + "\\";
    // A folder and the page its project.json names, perhaps in a sub-folder of it.
    if (last.size() <= root.size() || FindCharWise(std::string_view(last).substr(root.size()), "\\") ==
                                          std::string_view::npos)
        return false;
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, last.data(), static_cast<int>(root.size()), root.data(),
                          static_cast<int>(root.size())) == CSTR_EQUAL;
}

// The first video of the list, or the first web wallpaper when there is none: ticked,
// shown and saved as if the user had chosen it. The page waits for the browser.
void MainWindow::ShowFirstWallpaper() {
    if (controls_.videoList.ItemCount() > 0) {
        controls_.videoList.SetSelection(1);
        if (panel::OpenVideo(panel_, panel::VideoPathOf(panel_, 1)) != 0) panel::MarkVideo(panel_, 1);
        return;
    }
    if (controls_.webList.ItemCount() == 0) return;
    controls_.videoModeButton.SetChecked(false);
    controls_.webModeButton.SetChecked(true);
    panel::ApplyWebLayout(panel_);
    panel::ShowWebWallpaper(panel_, 1);
}

void MainWindow::RestoreVideo(const std::string& last) {
    if (panel::OpenVideo(panel_, last) != 0) app_.videoPlayer().SetVolume(controls_.volume.position());
    // Marked even when it did not open.
    panel::MarkCurrentVideo(panel_);
}

void MainWindow::RestoreWebWallpaper(const std::string& last) {
    // last is catalog root + "\" + folder + "\" + its page; the page shown is the one
    // its project.json names now.
    const std::string folder = CatalogFolderOf(panel_.catalogRoot, last);
    if (folder.empty()) return;
    toolkit::IconList& list = controls_.webList;
    for (int item = 1; item <= list.ItemCount(); ++item) {
        if (list.ItemText(item, 3) != folder) continue;
        panel::ShowCatalogWallpaper(panel_, folder);
        list.Select(item);
        app_.host().ShowVideoOnMonitorOne(false);
        break;
    }
}

// Within five minutes of Windows starting, the panel goes straight to the notification area.
void MainWindow::MinimiseWhenStartedWithWindows() { startMinimised_ = g_tickCount() < kStartedWithWindowsMs; }

void MainWindow::OnFadeInTick() {
    toolkit::SkinWindow& skin = controls_.skin;
    if (!fade_.running()) fade_.Start(skin.opacity(), Fade::kIn, kFadeStepMs, [&skin](int o) { skin.SetOpacity(o); });
    if (fade_.Advance()) controls_.fadeTimer.SetPeriod(0);
}

void MainWindow::OnSize(WPARAM kind) {
    if (kind == SIZE_MINIMIZED) ShowWindow(hwnd_, SW_HIDE);
}

void MainWindow::OnTrayIcon(LPARAM mouseMessage) {
    OnTrayAction(trayClicks_.Feed(hwnd_, TrayIcon::ActionCode(mouseMessage)));
}

// A single left click shows the panel, the right button opens the icon's menu; a
// double-click does nothing.
void MainWindow::OnTrayAction(TrayIcon::Action action) {
    if (closing_) return;
    if (action == TrayIcon::kLeftClick) ShowPanel();
    if (action == TrayIcon::kRightClick) {
        trayMenu_.SetItemText(kPauseItem, controls_.pauseButton.caption());
        trayMenu_.PopUp(hwnd_);
    }
}

void MainWindow::OnTrayMenuItem(int item, int code) {
    if (code != toolkit::PopupMenu::kItemChosen || closing_) return;
    switch (item) {
    case kShowPanelItem: ShowPanel(); break;
    case kPauseItem: panel::OnPauseButtonClick(panel_); break;
    case kNextWallpaperItem: panel::ShowNextWallpaper(panel_); break;
    case kExitItem: PostMessageA(hwnd_, WM_CLOSE, 0, 0); break;
    }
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
    recovering_ = true;
    OnHostRecoveryTick();
}

void MainWindow::OnHostRecoveryTick() {
    const HostRecovery result = app_.host().RebuildIfLost(hwnd_);
    if (result == HostRecovery::kWaitingForOldHost && ++hostRecoveryTries_ < kHostRecoveryTries) {
        SetTimer(hwnd_, kHostRecoveryTimer, kHostRecoveryPollMs, nullptr);
        return;
    }
    recovering_ = false;
    KillTimer(hwnd_, kHostRecoveryTimer);
    if (result == HostRecovery::kWaitingForOldHost) LV_LOG_ERROR("wallpaper host not rebuilt after a shell restart");
}

void MainWindow::OnHostWatchTick() {
    if (closing_ || recovering_) return;
    app_.host().RebuildIfLost(hwnd_);
}

// Stops the video, takes the icon away, fades the panel out, then destroys it, which
// ends the message loop.
void MainWindow::OnClose() {
    if (closing_) return;
    closing_ = true;
    trayMenu_.Close();
    controls_.fadeTimer.SetPeriod(0);
    KillTimer(hwnd_, kHostRecoveryTimer);
    KillTimer(hwnd_, kHostWatchTimer);
    app_.videoPlayer().Destroy();
    trayIcon_.Remove();
    EnableWindow(hwnd_, FALSE);
    toolkit::SkinWindow& skin = controls_.skin;
    fade_.Start(skin.opacity(), Fade::kOut, kFadeStepMs, [&skin](int o) { skin.SetOpacity(o); });
    SetTimer(hwnd_, kFadeOutTimer, USER_TIMER_MINIMUM, nullptr);
}

void MainWindow::OnFadeOutTick() {
    if (!fade_.Advance()) return;
    KillTimer(hwnd_, kFadeOutTimer);
    DestroyWindow(hwnd_);
}

}  // namespace lv
