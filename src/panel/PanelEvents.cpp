#include "panel/PanelEvents.h"

#include "base/Handles.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "desktop/HostWindow.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "panel/LibraryLists.h"
#include "panel/MonitorChoice.h"
#include "panel/PropertiesWindow.h"
#include "panel/Rotation.h"
#include "settings/Settings.h"
#include "web/BrowserEvents.h"
#include "web/UserProperties.h"
#include "web/WebWallpaper.h"

#include <shlwapi.h>

namespace lv::panel {
namespace {
constexpr const char kAutorunName[] = "VOV";
constexpr const char kPauseCaption[] = "暂停";
constexpr const char kPlayCaption[] = "播放";
constexpr int kWebFolderColumn = 3;
constexpr int kOpenFolderItem = 1;
constexpr int kSettingsItem = 2;

std::string ProgramFileName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(LastPiece(path, "\\"));
}
}  // namespace

void BindPanelEvents(Panel& panel, VolumeSaver& volumeSaver) {
    PanelControls& c = panel.controls;
    Panel* p = &panel;
    c.videoList.onDoubleClick = [p] { OnVideoListDoubleClick(*p); };
    c.videoList.onItemSelected = [p](int) { OnVideoListItemSelected(*p); };
    c.webList.onItemClicked = [p](int item) { OnWebListItemClicked(*p, item); };
    c.webList.onItemRightClicked = [p](int item) { OnWebListItemRightClicked(*p, item); };
    c.pauseButton.onClick = [p] { OnPauseButtonClick(*p); };
    c.refreshButton.onClick = [p] { OnRefreshButtonClick(*p); };
    c.volume.onPositionChanged = [p, &volumeSaver](int position) {
        p->player.SetVolume(position);
        volumeSaver.Changed(position);
    };
    c.volume.onChangeFinished = [&volumeSaver] { volumeSaver.Finished(); };
    c.videoModeButton.onClick = [p] { OnVideoModeButtonClick(*p); };
    c.webModeButton.onClick = [p] { OnWebModeButtonClick(*p); };
    c.changeButton.onClick = [p] { ShowNextWallpaper(*p); };
    c.autorunBox.onClick = [p] { OnAutorunBoxClick(*p); };
    c.rotationBox.onClick = [p] { OnRotationBoxClick(*p); };
    c.intervalBox.onContentChanged = [p] { OnIntervalChanged(*p); };
    c.intervalBox.onFocusLost = [p] { OnIntervalFocusLost(*p); };
    c.rotationTimer.onTick = [p] { OnRotationTick(*p); };
}

void OnVideoListDoubleClick(Panel& panel) {
    int item = panel.controls.videoList.Selection();
    if (item == 0) return;
    if (panel.monitorChoices.ChooseForSelectedMonitor(panel.otherMonitors, {true, VideoPathOf(panel, item)})) return;
    OpenVideo(panel, VideoPathOf(panel, item));  // the tick stays where it was
}

void OnVideoListItemSelected(Panel& panel) {
    int item = panel.controls.videoList.Selection();
    if (item == 0) return;
    if (panel.monitorChoices.ChooseForSelectedMonitor(panel.otherMonitors, {true, VideoPathOf(panel, item)})) return;
    UnmarkVideo(panel);
    // A video that does not open leaves nothing marked; the old number is kept.
    if (OpenVideo(panel, VideoPathOf(panel, item)) == 0) return;
    MarkVideo(panel, item);
}

void OnWebListItemClicked(Panel& panel, int item) {
    // Before the browser exists nothing changes, not even the saved kind.
    if (!panel.web.browserWindow()) return;
    const std::string folder = panel.controls.webList.ItemText(item, kWebFolderColumn);
    // The list's selection stays monitor 1's, from which "更换背景" steps on.
    if (panel.monitorChoices.ChooseForSelectedMonitor(panel.otherMonitors, {false, WebWallpaperPagePath(panel.catalogRoot, ReadWebWallpaper(panel.catalogRoot, folder, false))}))
        return;
    ShowWebWallpaper(panel, item);
}

void OnWebListItemRightClicked(Panel& panel, int item) {
    panel.rightClickedWebItem = item;
    // The settings item only for a wallpaper that has any.
    const std::string folder = panel.controls.webList.ItemText(item, kWebFolderColumn);
    panel.folderMenu.Destroy();
    panel.folderMenu.AddItem("打开目录");
    if (!folder.empty() && DeclaresProperties(panel.catalogRoot, folder)) panel.folderMenu.AddItem("设置…");
    panel.folderMenu.PopUp(panel.controls.window);
}

void OnFolderMenuItem(Panel& panel, int item, int code) {
    if (code != toolkit::PopupMenu::kItemChosen) return;
    const std::string folder = panel.controls.webList.ItemText(panel.rightClickedWebItem, kWebFolderColumn);
    if (item == kSettingsItem) {
        if (folder.empty() || !PathIsDirectoryA((panel.catalogRoot + "\\" + folder).c_str())) return;
        PropertiesWindow::ShowModal(panel.web, panel.controls.window, panel.controls.skin.firstColour(), panel.menuLook,
                                    panel.catalogRoot, folder);
        return;
    }
    if (item != kOpenFolderItem) return;
    const std::string path = panel.catalogRoot + "\\" + folder + "\\";
    if (PathFileExistsA(path.c_str()) != TRUE) return;
    UniqueIdList list(ILCreateFromPathA(path.c_str()));
    if (!list) {
        LV_LOG_ERROR("ILCreateFromPathA %s gave no item list", path.c_str());
        return;
    }
    ComApartment apartment;  // the shell call needs one; harmless when the thread has it
    // With no child items the shell opens the catalog root with the folder selected.
    HRESULT hr = SHOpenFolderAndSelectItems(list.get(), 0, nullptr, 0);
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "SHOpenFolderAndSelectItems %s", path.c_str());
}

// Holds whatever is shown: the video, or the web page as while standing aside.
void OnPauseButtonClick(Panel& panel) {
    toolkit::PushButton& button = panel.controls.pauseButton;
    const bool webShown = !panel.web.currentFolder().empty();
    if (button.caption() == kPauseCaption) {
        if (webShown) panel.web.SetPausedByUser(true);
        else panel.player.Pause();
        panel.otherMonitors.SetPaused(true);
        button.SetCaption(kPlayCaption);
    } else {
        panel.web.SetPausedByUser(false);
        panel.player.Play();
        panel.otherMonitors.SetPaused(false);
        button.SetCaption(kPauseCaption);
    }
}

void OnRefreshButtonClick(Panel& panel) {
    FillVideoList(panel.controls.videoList, RunDirectory());
    panel.markedVideoItem = 0;  // the refilled list carries no tick
    MarkCurrentVideo(panel);
}

// The layout only: the saved kind is the kind of the wallpaper last opened, so that the
// next start never opens a page as a video or a video as a page.
void OnVideoModeButtonClick(Panel& panel) { ApplyVideoLayout(panel); }

void OnWebModeButtonClick(Panel& panel) { ApplyWebLayout(panel); }

void OnAutorunBoxClick(Panel& panel) {
    if (panel.controls.autorunBox.checked()) {
        WriteSetting("自动启动", "1");
        SetAutorun(kAutorunName, (RunDirectory() + "\\" + ProgramFileName()).c_str());
    } else {
        WriteSetting("自动启动", "0");
        CancelAutorun(kAutorunName);
    }
}

}  // namespace lv::panel
