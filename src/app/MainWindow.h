#pragma once
#include <windows.h>

#include <string>

#include "base/Window.h"
#include "panel/Fade.h"
#include "panel/TrayIcon.h"
#include "toolkit/IconList.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/SkinWindow.h"
#include "toolkit/Timer.h"

namespace lv {

// Where start-up reads the time since Windows started; tests put their own clock here.
using TickCountSource = DWORD(WINAPI*)();
void SetTickCountSourceForTesting(TickCountSource source);

// The control panel. Its creation handler runs the program's start-up.
class MainWindow : public WindowBase<MainWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.MainWindow";
    static constexpr const char* kCaption = "Lumivane";

    // Creates and shows the window; the creation handler has run when this returns.
    bool Create();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The skin, which draws the whole window; the panel's controls are its children.
    toolkit::SkinWindow& skin() { return skin_; }

private:
    LRESULT OnCreate();
    void OnClose();
    void OnFadeOutTick();
    void OnFadeInTick();
    void OnSize(WPARAM kind);
    void OnTrayIcon(LPARAM mouseMessage);
    void OnTrayAction(TrayIcon::Action action);
    void OnShellRestarted();
    void OnHostRecoveryTick();
    void ShowPanel();
    void ShowSplashAndShadow();
    void OnSkinButton(int button);
    static void OnSkinMenuItem(int item, int code);
    static void OnFolderMenuItem(int item, int code);
    void CreatePopupMenus();
    void CreateLibraryControls();
    void ApplySavedSettings();
    void ApplyWebLayout();
    void RestoreLastWallpaper(const std::string& last);
    void RestoreVideo(const std::string& last);
    void RestoreWebWallpaper(const std::string& last);

    toolkit::SkinWindow skin_;
    toolkit::ListBox videoList_;          // "超级列表框1"
    toolkit::IconList webList_;           // "图标列表框EX1"
    toolkit::Label titleFontHolder_;      // "标签EX1"
    toolkit::Label folderNameFontHolder_; // "标签EX4"
    toolkit::Timer fadeInTimer_;          // "时钟3"
    TrayIcon trayIcon_;
    TrayClickFilter trayClicks_;
    Fade fade_;
    bool closing_ = false;
    bool startMinimised_ = false;
    int hostRecoveryTries_ = 0;
};

}  // namespace lv
