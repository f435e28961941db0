#pragma once
// The program's side of the web wallpaper: the browsers on the host's surfaces and the
// pages they show. Pages reach the engine once it has reported a browser; a wallpaper
// asked for before that is loaded when it does.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/PageMouse.h"

namespace lv {

class WallpaperBrowsers {
public:
    WallpaperBrowsers() : events_(*this) {}
    WallpaperBrowsers(const WallpaperBrowsers&) = delete;
    WallpaperBrowsers& operator=(const WallpaperBrowsers&) = delete;

    // Host window creation step: hands the browser settings and the event object to the
    // engine and creates monitor 1's browser on the surface.
    void CreateBrowser(HWND surface, int width, int height);
    // Replaces the page by an empty one.
    void ClearPage();
    // Loads the page pageName (relative, "/" or "\" between folders) of the folder
    // run directory + "\weidong\" + folderName; the folder is the page's whole site, also
    // for a page in a sub-folder. A page that leaves the folder (pageInside false) is
    // asked for as one name the engine refuses, so it shows the engine's missing-file page.
    void Load(const std::string& folderName, const std::string& pageName = "index.html", bool pageInside = true);

    // The user's value of a property of a wallpaper (key UTF-8, value as handed to pages):
    // its page hears it at once when it shows, and every later load of it starts with it.
    void SetProperty(const std::string& folderName, const std::string& key, const nlohmann::json& value);

    // The folder and page of the web wallpaper last loaded; empty after ClearPage.
    const std::string& currentFolder() const { return currentFolder_; }
    const std::string& currentPage() const { return currentPage_; }
    bool currentPageInside() const { return currentPageInside_; }
    // Monitor 1's browser window, 0 until the engine has reported it.
    HWND browserWindow() const { return browserWindow_.load(); }

    // The browser's window went down with its surface: pages wait for the next browser.
    // The old one is held, drawing nothing, until EndRetiredBrowser.
    void ForgetBrowserWindow();
    // Ends the browser of the host that went down, once the next one exists.
    void EndRetiredBrowser();
    // While nobody can see the wallpaper the page stops drawing and is told it is hidden;
    // its last frame stays on the desktop. Holds for pages loaded meanwhile, and for a
    // browser reported later.
    void SetStandingAside(bool standAside);
    // The user's pause ("暂停"): the same hold. The page moves again only once neither
    // holds; it lasts until the user plays it or another wallpaper is chosen.
    void SetPausedByUser(bool paused);
    bool pausedByUser() const { return pausedByUser_; }
    bool PageMouseRuns() const { return mouse_.Runs(); }
    // The event object the engine is handed with the first browser.
    BrowserEvents& events() { return events_; }

    // The other monitors' browsers, one per surface, each laying its page out at its own
    // monitor's size. Create once per surface; a page asked for before the browser exists
    // is loaded when it does. An empty folder empties the page.
    void CreateMonitorBrowser(HWND surface, int width, int height);
    bool HasMonitorBrowser(HWND surface);
    void LoadOnMonitor(HWND surface, const std::string& folderName, const std::string& pageName = "index.html",
                       bool pageInside = true);
    // Ends the browser of that surface (gone with its monitor, or no longer wanted).
    void CloseMonitorBrowser(HWND surface);
    // While that monitor is covered its page holds, as monitor 1's does while it stands aside.
    void SetMonitorStandingAside(HWND surface, bool standAside);
    // Surfaces that have a browser.
    std::vector<HWND> MonitorBrowserSurfaces();

    // The browser-reported event: notes the window, then loads a wallpaper asked for
    // while the browser did not exist yet. Runs on the engine's thread.
    void OnBrowserReported(HWND window);

private:
    // The record handed to the engine and the texts it points to; kept while the engine
    // may hold on to it.
    struct BrowserSettings {
        lvb_settings record{};
        std::string cacheFolder, userDataFolder, locale, acceptLanguages, companionProgram;
    };
    // A browser on another monitor's surface, and what it shows or is to show once it exists.
    struct MonitorBrowser {
        HWND surface = nullptr;
        HWND window = nullptr;
        std::optional<std::string> pendingUrl;
        std::string pendingFolder;
        std::string folder;          // user-interface thread only
        bool standingAside = false;  // its own monitor is covered
        bool held = false;           // as last told to the page
    };

    bool PageHeld() const { return standingAside_ || pausedByUser_; }
    void SetHold(std::atomic<bool>& hold, bool held);
    void UpdateMonitorBrowserHolds();
    void UpdatePageMouse();
    void FillBrowserSettings();
    MonitorBrowser* MonitorBrowserOf(HWND surface);

    BrowserEvents events_;
    BrowserSettings settings_;

    // The engine reports browsers from its own thread while the panel may ask for a
    // page, so the windows and the addresses asked for before them go together.
    std::mutex browserLock_;
    std::atomic<HWND> browserWindow_{nullptr};
    std::optional<std::string> pendingUrl_;
    std::string pendingFolder_;
    std::vector<MonitorBrowser> monitorBrowsers_;
    // User-interface thread only.
    std::string currentFolder_;
    std::string currentPage_;
    bool currentPageInside_ = true;
    HWND retiredBrowserWindow_ = nullptr;  // the browser of a host that went down
    // The two holds on the page: standing aside and the user's pause. It moves only while
    // neither holds.
    std::atomic<bool> standingAside_{false};
    std::atomic<bool> pausedByUser_{false};
    // Last: its thread reads the browser's window until it is stopped.
    PageMouse mouse_{browserWindow_};
};

// A browser wrapper for the browser of that window (reference 0 when there is none).
BrowserObject GetBrowserObject(HWND window);
// The address Load loads for a folder name and page.
std::string WebWallpaperAddress(const std::string& folderName, const std::string& pageName = "index.html",
                                bool pageInside = true);

}  // namespace lv
