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

// Where start-up reads the time since Windows started; tests put their own clock here.
using TickCountSource = DWORD(WINAPI*)();
void SetTickCountSourceForTesting(TickCountSource source);

// The control panel window. It owns the panel's controls; its creation handler runs the
// program's start-up, one step after the other.
class MainWindow : public WindowBase<MainWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.MainWindow";
    static constexpr const char* kCaption = "Lumivane";

    MainWindow();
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

    // Start-up, in order.
    void SetCatalogRoot();                  // 1
    void GuardSingleInstance();             // 2
    void SetVideoLayoutWidth();             // 3
    void LoadCheckMark();                   // 4
    void CreateSkinMenu();                  // 5
    void CreateFolderMenu();                // 6
    void CreateTrayMenu();
    void RaisePrivilegeAndPriority();       // 7
    void ShowSplash();                      // 8
    void AttachDropShadow();                // 9
    void StartFadeIn();                     // 10
    void LoadWallpaperHost();               // 11
    void AddNotificationIcon();             // 12
    void RestoreVolume();                   // 13
    void RestoreLayout();                   // 14, 15
    void RestoreAutorunBox();               // 16
    void RestoreRotation();                 // 17
    void RestoreSkin();                     // 18
    void FillLists();                       // 20, 21
    void RestoreLastWallpaper(const std::string& last);  // 22
    void MinimiseWhenStartedWithWindows();  // 23

    void RestoreVideo(const std::string& last);
    void RestoreWebWallpaper(const std::string& last);
    bool NamesPageInWebFolder(const std::string& last) const;
    void ShowFirstWallpaper();

    panel::PanelControls controls_;
    panel::Panel panel_;
    panel::MonitorSelector monitorSelector_;  // shown with more than one monitor
    panel::VolumeSaver volumeSaver_;
    TrayIcon trayIcon_;
    TrayClickFilter trayClicks_;
    toolkit::PopupMenu trayMenu_;  // the icon's right-click menu
    Fade fade_;
    bool closing_ = false;
    bool startMinimised_ = false;  // step 23: Create shows the panel minimised
    int hostRecoveryTries_ = 0;
    bool recovering_ = false;  // after "TaskbarCreated": the quicker look runs
};

}  // namespace lv
