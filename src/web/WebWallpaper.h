#pragma once
// The program's side of the web wallpaper: the browser on the host's surface, and the
// two page operations. Pages reach the engine once it has reported the browser
// (BrowserWindow); a wallpaper asked for before that is loaded when it does.
#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "web/BrowserObjects.h"

namespace lv {

// Host window creation step: fills the browser settings, hands them to the engine and
// creates the browser on the surface.
void CreateBrowserOnSurface(HWND surface, int width, int height);
// Replaces the page by an empty one.
void ClearWebPage();
// Loads the page pageName (relative, "/" or "\" between folders) of the folder
// run directory + "\weidong\" + folderName; the folder is the page's whole site, also
// for a page in a sub-folder. A page that leaves the folder (pageInside false) is asked
// for as one name the engine refuses, so it shows the engine's missing-file page.
void LoadWebWallpaper(const std::string& folderName, const std::string& pageName = "index.html",
                      bool pageInside = true);

// The user's value of a property of a wallpaper (key UTF-8, value as handed to pages):
// its page hears it at once when it shows, and every later load of it starts with it.
void SetWebWallpaperProperty(const std::string& folderName, const std::string& key, const nlohmann::json& value);

// The folder and page of the web wallpaper last loaded; empty after ClearWebPage.
const std::string& CurrentWebWallpaper();
const std::string& CurrentWebWallpaperPage();
bool CurrentWebWallpaperPageInside();
// The browser's window went down with its surface: pages wait for the next browser.
// The old one is held, drawing nothing, until EndRetiredBrowser.
void ForgetBrowserWindow();
// Ends the browser of the host that went down, once the next one exists.
void EndRetiredBrowser();
// While nobody can see the wallpaper the page stops drawing and is told it is hidden;
// its last frame stays on the desktop. Holds for pages loaded meanwhile, and for a
// browser reported later.
void SetWebWallpaperPaused(bool paused);
// The user's pause ("暂停"): the same hold. The page moves again only once neither
// holds; it lasts until the user plays it or another wallpaper is chosen.
void SetWebWallpaperPausedByUser(bool paused);
bool WebWallpaperPausedByUser();

// The other monitors' browsers, one per surface, each laying its page out at its own
// monitor's size. Create once per surface; a page asked for before the browser exists
// is loaded when it does. An empty folder empties the page.
void CreateMonitorBrowser(HWND surface, int width, int height);
bool HasMonitorBrowser(HWND surface);
void LoadWebWallpaperOnMonitor(HWND surface, const std::string& folderName, const std::string& pageName = "index.html",
                               bool pageInside = true);
// Ends the browser of that surface (gone with its monitor, or no longer wanted).
void CloseMonitorBrowser(HWND surface);
// While that monitor is covered its page holds, as monitor 1's does while it stands aside.
void SetMonitorBrowserStandingAside(HWND surface, bool standAside);
// Surfaces that have a browser.
std::vector<HWND> MonitorBrowserSurfaces();

// The browser-reported event: sets BrowserWindow, then loads a wallpaper asked for
// while the browser did not exist yet. Runs on the engine's thread.
void BrowserReported(HWND window);

// A browser wrapper for the browser of that window (reference 0 when there is none).
BrowserObject GetBrowserObject(HWND window);
// The address LoadWebWallpaper loads for a folder name and page.
std::string WebWallpaperAddress(const std::string& folderName, const std::string& pageName = "index.html",
                                bool pageInside = true);

}  // namespace lv
