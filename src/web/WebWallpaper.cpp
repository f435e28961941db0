#include "web/WebWallpaper.h"

#include "settings/Settings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "web/BridgeFunctions.h"
#include "web/BrowserEvents.h"
#include "web/PageMouse.h"
#include "web/ScriptObject.h"
#include "web/UserProperties.h"

namespace lv {

namespace {

// The record handed to the engine and the texts it points to.
struct BrowserSettings {
    lvb_settings record{};
    std::string cacheFolder, userDataFolder, locale, acceptLanguages, companionProgram;
};

// Kept for the life of the process: an engine may hold on to the record.
std::unique_ptr<BrowserSettings> g_settings;

// BrowserWindow, and the address asked for before it was known. The engine reports
// the browser from its own thread while the panel may ask for a page, so both are
// read and written together.
std::mutex g_browserLock;
std::atomic<HWND> g_browserWindow{nullptr};
std::optional<std::string> g_pendingUrl;
std::string g_pendingFolder;
// User-interface thread only.
std::string g_currentFolder;
std::string g_currentPage;
bool g_currentPageInside = true;
HWND g_retiredBrowserWindow = nullptr;  // the browser of a host that went down
// The two holds on the page: standing aside and the user's pause. It moves only while
// neither holds.
std::atomic<bool> g_standingAside{false};
std::atomic<bool> g_pausedByUser{false};

bool PageHeld() { return g_standingAside || g_pausedByUser; }

// A browser on another monitor's surface, and what it shows or is to show once it exists.
struct MonitorBrowser {
    HWND surface = nullptr;
    HWND window = nullptr;
    std::optional<std::string> pendingUrl;
    std::string pendingFolder;
    std::string folder;  // user-interface thread only
    bool standingAside = false;  // its own monitor is covered
    bool held = false;           // as last told to the page
};
std::vector<MonitorBrowser> g_monitorBrowsers;  // under g_browserLock

MonitorBrowser* MonitorBrowserOf(HWND surface) {
    for (MonitorBrowser& browser : g_monitorBrowsers)
        if (browser.surface == surface) return &browser;
    return nullptr;
}

BrowserSettings* FillBrowserSettings() {
    auto settings = std::make_unique<BrowserSettings>();
    const std::string& run = RunDirectory();
    // The browser's disk cache, and the folder its profiles are made in (one per run).
    settings->cacheFolder = run + "\\Cache";
    settings->record.cacheFolder = settings->cacheFolder.c_str();
    settings->userDataFolder = run + "\\UserData";
    settings->record.userDataFolder = settings->userDataFolder.c_str();
    // The pages' language and the languages they are told the user reads.
    settings->locale = "zh-CN";
    settings->record.locale = settings->locale.c_str();
    settings->acceptLanguages = "zh-CN,zh";
    settings->record.acceptLanguages = settings->acceptLanguages.c_str();
    // Asked for one process; the browser decides.
    settings->record.singleProcess = 1;
    // A plug-in helper beside the program, which this engine does not use.
    settings->companionProgram = run + "\\Pepper.exe";
    settings->record.companionProgram = settings->companionProgram.c_str();
    g_settings = std::move(settings);
    return g_settings.get();
}

void ApplyPause(HWND window, bool paused) {
    if (!window) return;
    BrowserObject browser = GetBrowserObject(window);
    if (browser.reference() != 0) bridge::lvbSetWallpaperPaused(browser.reference(), paused ? 1 : 0);
}

// Another monitor's page holds while its own monitor is covered or the user paused.
void UpdateMonitorBrowserHolds() {
    std::vector<std::pair<HWND, bool>> changed;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        for (MonitorBrowser& browser : g_monitorBrowsers) {
            const bool held = browser.standingAside || g_pausedByUser;
            if (held == browser.held || !browser.window) continue;
            browser.held = held;
            changed.emplace_back(browser.window, held);
        }
    }
    for (const auto& [window, held] : changed) ApplyPause(window, held);
}

// The page has the mouse while it shows, and not while it is held.
void UpdatePageMouse() {
    if (!g_currentFolder.empty() && !PageHeld()) StartPageMouse(ReadFrameRate());
    else StopPageMouse();
}

void HandUserValue(uint32_t browser, const std::string& url, const std::string& key, const nlohmann::json& value) {
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!bridge::lvbSetUserProperty(browser, url.c_str(), key.c_str(), text.c_str()))
        LV_LOG_ERROR("the browser did not take the value of %s for %s", key.c_str(), url.c_str());
}

// The page's first call carries the user's values: they reach the browser before the page.
void HandUserValues(uint32_t browser, const std::string& folder, const std::string& url) {
    WallpaperSettingsModel model = ReadWallpaperSettings(RunDirectory() + "\\weidong", folder);
    if (model.properties.empty()) return;
    const nlohmann::json saved = ReadSavedValues(folder);
    for (const UserProperty& property : model.properties) {
        if (property.kind == PropertyKind::ReadOnly) continue;
        auto it = saved.find(property.key);
        const bool fits = it != saved.end() && ValueFits(property, *it);
        HandUserValue(browser, url, property.key, fits ? *it : DefaultPageValue(property));
    }
}

void LoadIntoFrameOf(HWND window, const std::string& url, const std::string& folder) {
    if (!window) return;
    FrameObject frame = [&] {
        BrowserObject browser = GetBrowserObject(window);
        if (!folder.empty() && browser.reference() != 0) HandUserValues(browser.reference(), folder, url);
        return browser.GetMainFrame();
    }();
    frame.LoadURL(url);
}

void LoadIntoMainFrame(const std::string& url, const std::string& folder = {}) {
    LoadIntoFrameOf(BrowserWindow(), url, folder);
}

}  // namespace

BrowserObject GetBrowserObject(HWND window) {
    BrowserObject browser;
    bridge::elibGetBrowserObject(window, browser.raw());
    return browser;
}

void CreateBrowserOnSurface(HWND surface, int width, int height) {
    // Without the runtime the surface stays empty, as for any browser that cannot be made.
    if (!BrowserBridgePresent()) {
        LV_LOG_ERROR("browser not started: browser runtime not loaded");
        return;
    }
    BrowserSettings* settings = FillBrowserSettings();
    BrowserEvents* events = BrowserEvents::Instance();
    if (!bridge::elibBasisInterface(&settings->record, events ? events->raw() : nullptr))
        LV_LOG_ERROR("elibBasisInterface refused the browser settings");
    // A wallpaper gains nothing from more frames than this behind the icons.
    bridge::lvbSetFrameRate(ReadFrameRate());
    if (bridge::elibCreateBrowser("", surface, 0, 0, 0, 0, width, height))
        LV_LOG_INFO("browser starting on surface %p (%dx%d)", static_cast<void*>(surface), width, height);
    else
        LV_LOG_ERROR("browser not started: elibCreateBrowser failed on surface %p", static_cast<void*>(surface));
}

namespace {

// encodeURI keeps "#" and "?", which in a file name would cut the path short.
std::string EscapeQueryAndFragment(const std::string& url) {
    std::string escaped;
    for (char c : url) {
        if (c == '#') escaped += "%23";
        else if (c == '?') escaped += "%3F";
        else escaped += c;
    }
    return escaped;
}

// Every byte but letters and digits escaped: one path segment, whatever it holds.
std::string EscapeAsOneSegment(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : GbkToUtf8(text)) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string WithSlashes(std::string path) {
    // Character-wise: a GBK trail byte can be a backslash.
    for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
        if (path[i] == '\\') path[i] = '/';
    }
    return path;
}

}  // namespace

std::string WebWallpaperAddress(const std::string& folderName, const std::string& pageName, bool pageInside) {
    const std::string folder = WithSlashes(RunDirectory() + "\\weidong");
    const std::string page = WithSlashes(pageName);
    const std::string site = "file:///" + folder + "/" + folderName;
    if (page == "index.html") return EscapeQueryAndFragment(EncodeUri(site + "/index.html", 0));
    // An empty segment ("//") tells the engine where the wallpaper's own folder ends, so a
    // page in a sub-folder still has the whole folder (and its project.json) as its site.
    if (!pageInside) return EscapeQueryAndFragment(EncodeUri(site + "//", 0)) + EscapeAsOneSegment(pageName);
    return EscapeQueryAndFragment(EncodeUri(site + "//" + page, 0));
}

HWND BrowserWindow() { return g_browserWindow.load(); }

void BrowserReported(HWND window) {
    LV_LOG_INFO("browser reported: window %p", static_cast<void*>(window));
    std::optional<std::string> pending;
    std::string pendingFolder;
    bool onOtherMonitor = false;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        // Another monitor's browser lies on that monitor's surface.
        if (MonitorBrowser* browser = MonitorBrowserOf(GetParent(window))) {
            onOtherMonitor = true;
            browser->window = window;
            pending.swap(browser->pendingUrl);
            pendingFolder.swap(browser->pendingFolder);
        }
    }
    if (onOtherMonitor) {
        UpdateMonitorBrowserHolds();
        if (pending) LoadIntoFrameOf(window, *pending, pendingFolder);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        g_browserWindow.store(window);
        pending.swap(g_pendingUrl);
        pendingFolder.swap(g_pendingFolder);
    }
    if (PageHeld()) ApplyPause(window, true);
    if (pending) LoadIntoMainFrame(*pending, pendingFolder);
}

const std::string& CurrentWebWallpaper() { return g_currentFolder; }
const std::string& CurrentWebWallpaperPage() { return g_currentPage; }
bool CurrentWebWallpaperPageInside() { return g_currentPageInside; }

void ForgetBrowserWindow() {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        window = g_browserWindow.exchange(nullptr);
    }
    if (!window) return;
    EndRetiredBrowser();
    // Held, not ended: ending the last browser ends the browser process, and starting it
    // again for the next host costs seconds. Nothing is drawn meanwhile.
    ApplyPause(window, true);
    g_retiredBrowserWindow = window;
}

void EndRetiredBrowser() {
    // The engine hears of a window destroyed with its parent, but not of one the window
    // system took down with another process: either way the browser is ended here.
    if (g_retiredBrowserWindow) GetBrowserObject(g_retiredBrowserWindow).CloseBrowser(true);
    g_retiredBrowserWindow = nullptr;
}

void LoadWebWallpaper(const std::string& folderName, const std::string& pageName, bool pageInside) {
    g_currentFolder = folderName;
    g_currentPage = pageName;
    g_currentPageInside = pageInside;
    std::string url = WebWallpaperAddress(folderName, pageName, pageInside);
    UpdatePageMouse();
    {
        // The browser starts in the background: a wallpaper restored at start-up is
        // usually asked for before it exists, and is loaded once it does.
        std::lock_guard<std::mutex> guard(g_browserLock);
        if (!BrowserWindow()) {
            g_pendingUrl = url;
            g_pendingFolder = folderName;
            return;
        }
    }
    LoadIntoMainFrame(url, folderName);
}

void SetWebWallpaperProperty(const std::string& folderName, const std::string& key, const nlohmann::json& value) {
    // Every browser hears it, monitor 1's and those of the other monitors.
    std::vector<HWND> windows{BrowserWindow()};
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        for (const MonitorBrowser& browser : g_monitorBrowsers) windows.push_back(browser.window);
    }
    const std::string url = WebWallpaperAddress(folderName, "index.html", true);
    for (HWND window : windows) {
        if (!window) continue;
        BrowserObject browser = GetBrowserObject(window);
        if (browser.reference() != 0) HandUserValue(browser.reference(), url, key, value);
    }
}

namespace {
void SetHold(std::atomic<bool>& hold, bool held) {
    const bool wasHeld = PageHeld();
    hold = held;
    if (PageHeld() == wasHeld) return;
    UpdatePageMouse();
    ApplyPause(BrowserWindow(), !wasHeld);
}
}  // namespace

void SetWebWallpaperPaused(bool paused) { SetHold(g_standingAside, paused); }

void SetWebWallpaperPausedByUser(bool paused) {
    SetHold(g_pausedByUser, paused);
    UpdateMonitorBrowserHolds();
}

void SetMonitorBrowserStandingAside(HWND surface, bool standAside) {
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        MonitorBrowser* browser = MonitorBrowserOf(surface);
        if (!browser) return;
        browser->standingAside = standAside;
    }
    UpdateMonitorBrowserHolds();
}

bool WebWallpaperPausedByUser() { return g_pausedByUser; }

void CreateMonitorBrowser(HWND surface, int width, int height) {
    if (!BrowserBridgePresent() || !surface) return;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        if (MonitorBrowserOf(surface)) return;
        g_monitorBrowsers.push_back(MonitorBrowser{surface});
    }
    if (bridge::elibCreateBrowser("", surface, 0, 0, 0, 0, width, height))
        LV_LOG_INFO("browser starting on monitor surface %p (%dx%d)", static_cast<void*>(surface), width, height);
    else
        LV_LOG_ERROR("elibCreateBrowser failed on monitor surface %p", static_cast<void*>(surface));
}

bool HasMonitorBrowser(HWND surface) {
    std::lock_guard<std::mutex> guard(g_browserLock);
    return MonitorBrowserOf(surface) != nullptr;
}

void LoadWebWallpaperOnMonitor(HWND surface, const std::string& folderName, const std::string& pageName,
                               bool pageInside) {
    const std::string url = folderName.empty() ? std::string() : WebWallpaperAddress(folderName, pageName, pageInside);
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        MonitorBrowser* browser = MonitorBrowserOf(surface);
        if (!browser || browser->folder == folderName) return;
        browser->folder = folderName;
        window = browser->window;
        if (!window) {
            browser->pendingUrl = url;
            browser->pendingFolder = folderName;
            return;
        }
    }
    LoadIntoFrameOf(window, url, folderName);
}

void CloseMonitorBrowser(HWND surface) {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        for (auto it = g_monitorBrowsers.begin(); it != g_monitorBrowsers.end(); ++it) {
            if (it->surface != surface) continue;
            window = it->window;
            g_monitorBrowsers.erase(it);
            break;
        }
    }
    if (window) GetBrowserObject(window).CloseBrowser(true);
}

std::vector<HWND> MonitorBrowserSurfaces() {
    std::lock_guard<std::mutex> guard(g_browserLock);
    std::vector<HWND> surfaces;
    for (const MonitorBrowser& browser : g_monitorBrowsers) surfaces.push_back(browser.surface);
    return surfaces;
}

void ClearWebPage() {
    // The empty page is nothing the user paused.
    SetWebWallpaperPausedByUser(false);
    g_currentFolder.clear();
    g_currentPage.clear();
    UpdatePageMouse();
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        g_pendingUrl.reset();
        g_pendingFolder.clear();
    }
    LoadIntoMainFrame("");
}

}  // namespace lv
