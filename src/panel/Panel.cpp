/*
 * Switches the wallpaper and keeps the control panel in step with it. The video functions open a
 * file through the player and move the tick in the video list; the web functions load a page,
 * close the video and save the choice. ShowNextWallpaper picks the list by webLayout, and monitors
 * with a wallpaper of their own are stepped before the main one. List items count from 1, so 0
 * stands for none in selections and in markedVideoItem.
 */
#include "panel/Panel.h"

#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "desktop/HostWindow.h"
#include "library/WebCatalog.h"
#include "panel/MonitorChoice.h"
#include "settings/Settings.h"
#include "toolkit/Scale.h"
#include "web/BrowserEvents.h"
#include "web/WebWallpaper.h"

namespace lv::panel {
namespace {
constexpr const char kPauseCaption[] = "暂停";
constexpr int kWebFolderColumn = 3;

// The item after the selected one; the first after the last or when none is selected.
int NextItem(int selection, int count) { return selection < count ? selection + 1 : 1; }
}  // namespace

void SetPanelWidth(HWND window, int designWidth) {
    const toolkit::Scale scale = toolkit::Scale::Of(window);
    // Only the size changes: the flags keep the position, the stacking order and the active window
    // as they are.
    SetWindowPos(window, nullptr, 0, 0, scale.Px(designWidth), scale.Px(kPanelHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string VideoPathOf(const Panel& panel, int item) {
    return RunDirectory() + "\\dongtai\\" + panel.controls.videoList.ItemText(item);
}

int OpenVideo(Panel& panel, const std::string& path) {
    int result = panel.player.Open(path);  // shows the host when it plays
    // A result of 0 means the video did not open; the caption then stays as it was.
    if (result != 0) panel.controls.pauseButton.SetCaption(kPauseCaption);
    return result;
}

void UnmarkVideo(Panel& panel) {
    toolkit::ListBox& list = panel.controls.videoList;
    list.SetItemIcon(panel.markedVideoItem, 0);
    list.RedrawItem(panel.markedVideoItem);
}

void MarkVideo(Panel& panel, int item) {
    toolkit::ListBox& list = panel.controls.videoList;
    list.SetItemIcon(item, panel.checkMarkPicture);
    list.RedrawItem(item);
    panel.markedVideoItem = item;
}

void MarkCurrentVideo(Panel& panel) {
    const std::string& path = panel.player.currentVideoPath();
    // No tick is removed here, so a caller has to clear an old one first. An empty path, or a name
    // no longer in the list, leaves the selection and the ticks untouched.
    if (path.empty()) return;
    const std::string name(LastPiece(path, "\\"));
    toolkit::ListBox& list = panel.controls.videoList;
    for (int item = 1; item <= list.ItemCount(); ++item) {
        if (list.ItemText(item) != name) continue;
        list.SetSelection(item);
        MarkVideo(panel, item);
        return;
    }
}

// Neither list is hidden by a flag: the web list moves to x = 466, past this layout's width of
// 436, and so out of sight.
void ApplyVideoLayout(Panel& panel) {
    panel.webLayout = false;
    SetPanelWidth(panel.controls.window, kVideoLayoutWidth);
    panel.controls.videoList.Move(170, 52);
    panel.controls.webList.Move(466, 52);
}

void ApplyWebLayout(Panel& panel) {
    panel.webLayout = true;
    SetPanelWidth(panel.controls.window, kWebLayoutWidth);
    // 923 lies beyond the web layout's width of 844, which puts the video list out of sight.
    panel.controls.videoList.Move(923, 52);
    panel.controls.webList.Move(170, 52);
}

std::string ShowCatalogWallpaper(Panel& panel, const std::string& folder) {
    const std::string& catalogRoot = panel.catalogRoot;
    const WebWallpaper wallpaper = ReadWebWallpaper(catalogRoot, folder, false);
    const std::string pagePath = WebWallpaperPagePath(catalogRoot, wallpaper);
    if (!wallpaper.pageInside)
        LV_LOG_WARN("web wallpaper %s: its page %s leaves the folder and is refused", folder.c_str(),
                    wallpaper.pageName.c_str());
    else if (GetFileAttributesA(pagePath.c_str()) == INVALID_FILE_ATTRIBUTES)
        LV_LOG_LAST_ERROR("web wallpaper %s: its page %s is missing", folder.c_str(), pagePath.c_str());
    // The page is handed over even when it was refused or is missing; pageInside goes along so
    // that the browsers can tell the first case.
    panel.web.Load(folder, wallpaper.pageName, wallpaper.pageInside);
    return pagePath;
}

void ShowWebWallpaper(Panel& panel, int item) {
    const std::string folder = panel.controls.webList.ItemText(item, kWebFolderColumn);
    const std::string pagePath = ShowCatalogWallpaper(panel, folder);
    // A new page moves, as a newly opened video plays: one click on "暂停" holds it.
    panel.web.SetPausedByUser(false);
    panel.controls.pauseButton.SetCaption(kPauseCaption);
    // ShowNextWallpaper steps on from this selection, so it has to follow the page shown.
    panel.controls.webList.Select(item);
    panel.player.Close();
    panel.host.ShowVideoOnMonitorOne(false);
    // A page that is missing still becomes the saved wallpaper.
    WriteSetting("Catalog", pagePath.c_str());
    WriteSetting("动态壁纸", "0");
}

namespace {

// The monitors with a video of their own step on too, each from its own video.
void StepOwnVideos(Panel& panel) {
    toolkit::ListBox& list = panel.controls.videoList;
    panel.monitorChoices.StepOwnWallpapers(panel.otherMonitors, [&](const MonitorWallpaper& own) -> std::optional<MonitorWallpaper> {
        if (!own.video) return std::nullopt;
        const std::string_view name = LastPiece(own.path, "\\");
        // Stays 0 when the video is no longer listed, and NextItem then starts again at item 1.
        // The list is not empty here, as StepVideoList has checked.
        int item = 0;
        for (int n = 1; n <= list.ItemCount() && item == 0; ++n)
            if (list.ItemText(n) == name) item = n;
        return MonitorWallpaper{true, VideoPathOf(panel, NextItem(item, list.ItemCount()))};
    });
}

void StepOwnWebWallpapers(Panel& panel) {
    toolkit::IconList& list = panel.controls.webList;
    panel.monitorChoices.StepOwnWallpapers(panel.otherMonitors, [&](const MonitorWallpaper& own) -> std::optional<MonitorWallpaper> {
        if (own.video) return std::nullopt;
        // The saved path names a page, while the list knows folders, so the folder is worked out
        // first and looked up in its column. A folder no longer listed leaves item at 0 and the
        // step goes to the first one.
        const std::string folder = CatalogFolderOf(panel.catalogRoot, own.path);
        int item = 0;
        for (int n = 1; n <= list.ItemCount() && item == 0; ++n)
            if (list.ItemText(n, kWebFolderColumn) == folder) item = n;
        const std::string next = list.ItemText(NextItem(item, list.ItemCount()), kWebFolderColumn);
        return MonitorWallpaper{false, WebWallpaperPagePath(panel.catalogRoot, ReadWebWallpaper(panel.catalogRoot, next, false))};
    });
}

}  // namespace

void StepVideoList(Panel& panel) {
    toolkit::ListBox& list = panel.controls.videoList;
    const int count = list.ItemCount();
    if (count == 0) return;
    StepOwnVideos(panel);
    // While another monitor is chosen the list's selection may be that monitor's video;
    // monitor 1 steps on from its own, the ticked one.
    const int from = panel.monitorChoices.SelectedMonitor() >= 2 && panel.markedVideoItem != 0 ? panel.markedVideoItem : list.Selection();
    // With 5 items, 2 leads to 3, 5 wraps to 1, and 0 (nothing selected) leads to 1.
    const int next = NextItem(from, count);
    // From code: raises no item-selected event.
    list.SetSelection(next);
    // The tick goes with the wallpaper shown; a video that fails leaves none.
    UnmarkVideo(panel);
    if (OpenVideo(panel, VideoPathOf(panel, next)) != 0) MarkVideo(panel, next);
}

void ShowNextWallpaper(Panel& panel) {
    if (!panel.webLayout) {
        StepVideoList(panel);
        return;
    }
    toolkit::IconList& list = panel.controls.webList;
    // Tested before any monitor steps, so that without a browser the other monitors do not move on
    // alone.
    if (list.ItemCount() == 0 || !panel.web.browserWindow()) return;
    StepOwnWebWallpapers(panel);
    ShowWebWallpaper(panel, NextItem(list.Selection(), list.ItemCount()));
}

}  // namespace lv::panel
