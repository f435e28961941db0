#pragma once
// What the panel's handlers share: its controls, the objects it drives and the few
// values that outlive one event. MainWindow owns it; every unit of the panel works on it.
#include <string>

#include "panel/Gradient.h"
#include "panel/MonitorChoice.h"
#include "panel/PanelControls.h"
#include "toolkit/PopupMenu.h"
#include "video/VideoPlayer.h"
#include "web/WebWallpaper.h"

namespace lv::panel {

constexpr int kVideoLayoutWidth = 436;
constexpr int kWebLayoutWidth = 844;
constexpr int kPanelHeight = 656;

struct Panel {
    Panel(PanelControls& controls, VideoPlayer& player, toolkit::PopupMenu& folderMenu, toolkit::PopupMenu& skinMenu,
          GradientColour& gradient, WallpaperHost& host, MonitorChoices& monitorChoices, OtherMonitors& otherMonitors,
          WallpaperBrowsers& web)
        : controls(controls), player(player), folderMenu(folderMenu), skinMenu(skinMenu), gradient(gradient),
          host(host), monitorChoices(monitorChoices), otherMonitors(otherMonitors), web(web) {}

    PanelControls& controls;
    VideoPlayer& player;
    toolkit::PopupMenu& folderMenu;
    toolkit::PopupMenu& skinMenu;
    GradientColour& gradient;  // never reset: the gradient resumes where it stopped
    WallpaperHost& host;
    MonitorChoices& monitorChoices;  // the other monitors' own wallpapers and the selector's choice
    OtherMonitors& otherMonitors;
    WallpaperBrowsers& web;

    toolkit::MenuLook menuLook;  // the look of the panel's menus, for the windows it opens
    std::string catalogRoot;     // run directory + "\weidong"
    int checkMarkPicture = 0;    // the tick that marks the playing video and the chosen skin
    int markedVideoItem = 0;     // the video list item showing the tick, 0 for none
    int rightClickedWebItem = 0; // the web list item the folder menu was opened on
    bool videoMode = false;      // start-up found the video kind saved
    bool webLayout = false;      // the wide panel with the web list is showing
};

// Run directory + "\dongtai\" + the item's text.
std::string VideoPathOf(const Panel& panel, int item);
// Opens a video through the player (which shows the host when it plays). When it plays
// the pause button reads "暂停" again, so one click always pauses what is playing.
int OpenVideo(Panel& panel, const std::string& path);
// Selects and marks the list item named like the last piece of the current video's
// path; leaves everything unmarked when there is none.
void MarkCurrentVideo(Panel& panel);
// Removes the tick of the marked item (the number is kept).
void UnmarkVideo(Panel& panel);
void MarkVideo(Panel& panel, int item);

// MainWindow's width (96-DPI pixels) at its scale; its height stays the panel's.
void SetPanelWidth(HWND window, int designWidth);

// The two layouts: the narrow panel shows the video list, the wide one the web list.
void ApplyVideoLayout(Panel& panel);
void ApplyWebLayout(Panel& panel);

// Shows web list item n: loads the page its project.json names, selects it, closes the
// video and saves the web kind with the page's path.
void ShowWebWallpaper(Panel& panel, int item);
// Shows the web wallpaper of that folder of the catalog with the page its project.json
// names; a page that is missing or leaves the folder is logged. Returns the page's path,
// as "Catalog" keeps it.
std::string ShowCatalogWallpaper(Panel& panel, const std::string& folder);
// One step through the video list: the item after the selected one (the first after the
// last) is selected, opened and, when it plays, ticked.
void StepVideoList(Panel& panel);
// "更换背景": one step through the list of the layout showing; nothing with an empty
// list, and in the web layout nothing before the browser exists.
void ShowNextWallpaper(Panel& panel);

}  // namespace lv::panel
