#pragma once
#include <windows.h>

#include <string>

#include "base/Window.h"
#include "panel/Fade.h"
#include "panel/MonitorSelector.h"
#include "panel/Panel.h"
#include "panel/PanelControls.h"
#include "panel/TrayIcon.h"
#include "panel/VolumeSaver.h"

namespace lv {

class Application;

// Where start-up reads the time since Windows started; tests put their own clock here.
using TickCountSource = DWORD(WINAPI*)();
void SetTickCountSourceForTesting(TickCountSource source);

// The control panel window. It owns the panel's controls; its creation handler runs the
// program's start-up, one step after the other.
class MainWindow : public WindowBase<MainWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.MainWindow";
    static constexpr const char* kCaption = "Lumivane";

    explicit MainWindow(Application& app);
    // Creates and shows the window; the creation handler has run when this returns.
    bool Create();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The skin, which draws the whole window; the panel's controls are its children.
    toolkit::SkinWindow& skin() { return controls_.skin; }

private:
    LRESULT OnCreate();
    void OnClose();
    void OnFadeOutTick();
    void OnFadeInTick();
    void OnSize(WPARAM kind);
    void OnTrayIcon(LPARAM mouseMessage);
    void OnTrayAction(TrayIcon::Action action);
    void OnTrayMenuItem(int item, int code);
    void OnShellRestarted();
    void OnHostRecoveryTick();
    void OnHostWatchTick();
    void OnMonitorChange();
    void ShowPanel();

    // The controls as designed, before start-up runs.
    void CreateControls();
    void CreateVideoGroup(HWND body);
    void CreateKindGroup(HWND body);
    void CreateRotationGroup(HWND body);
    void CreateLists(HWND body);
    void CreateTimers();

    // Start-up, in this order (OnCreate). What each step is for where its name leaves
    // it open:
    void SetCatalogRoot();                  // the web library folder, read by the lists and page loading
    bool GuardSingleInstance();             // a second copy brings the first forward and makes no window
    void SetVideoLayoutWidth();
    void LoadCheckMark();                   // the tick of the chosen skin and the playing video
    void CreateSkinMenu();
    void CreateFolderMenu();
    void CreateTrayMenu();
    void RaisePrivilegeAndPriority();
    void ShowSplash();                      // modal: returns once the splash has ended
    void AttachDropShadow();
    void StartFadeIn();                     // runs once start-up is back in the message loop
    void LoadWallpaperHost();               // the host behind the icons with both engines
    void AddNotificationIcon();
    void RestoreVolume();
    void RestoreLayout();                   // the saved kind's mode buttons and panel layout
    void RestoreAutorunBox();               // the box only; the autorun entry is left as it is
    void RestoreRotation();
    void RestoreSkin();
    void FillLists();                       // the video list, then the web catalog
    void RestoreLastWallpaper(const std::string& last);
    void MinimiseWhenStartedWithWindows();  // a start with Windows leaves only the icon

    void RestoreVideo(const std::string& last);
    void RestoreWebWallpaper(const std::string& last);
    bool NamesPageInWebFolder(const std::string& last) const;
    void ShowFirstWallpaper();

    Application& app_;
    panel::PanelControls controls_;
    panel::Panel panel_;
    panel::MonitorSelector monitorSelector_;  // shown with more than one monitor
    panel::VolumeSaver volumeSaver_;
    TrayIcon trayIcon_;
    TrayClickFilter trayClicks_;
    toolkit::PopupMenu trayMenu_;  // the icon's right-click menu
    Fade fade_;
    bool closing_ = false;
    bool anotherCopyRuns_ = false;
    bool startMinimised_ = false;  // started with Windows: Create shows the panel minimised
    int hostRecoveryTries_ = 0;
    bool recovering_ = false;  // after "TaskbarCreated": the quicker look runs
};

}  // namespace lv
