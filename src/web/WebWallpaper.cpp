#include "web/WebWallpaper.h"

#include "settings/Settings.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "web/BridgeFunctions.h"
#include "web/ScriptObject.h"
#include "web/UserProperties.h"

namespace lv {

namespace {

void ApplyPause(HWND window, bool paused) {
    if (!window) return;
    BrowserObject browser = GetBrowserObject(window);
    if (browser.reference() != 0) bridge::lvbSetWallpaperPaused(browser.reference(), paused ? 1 : 0);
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

void LoadIntoFrameOf(HWND window, const std::string& url, const std::string& folder = {}) {
    if (!window) return;
    FrameObject frame = [&] {
        BrowserObject browser = GetBrowserObject(window);
        if (!folder.empty() && browser.reference() != 0) HandUserValues(browser.reference(), folder, url);
        return browser.GetMainFrame();
    }();
    frame.LoadURL(url);
}

}  // namespace

WallpaperBrowsers::MonitorBrowser* WallpaperBrowsers::MonitorBrowserOf(HWND surface) {
    for (MonitorBrowser& browser : monitorBrowsers_)
        if (browser.surface == surface) return &browser;
    return nullptr;
}

void WallpaperBrowsers::FillBrowserSettings() {
    const std::string& run = RunDirectory();
    // The browser's disk cache, and the folder its profiles are made in (one per run).
    settings_.cacheFolder = run + "\\Cache";
    settings_.record.cacheFolder = settings_.cacheFolder.c_str();
    settings_.userDataFolder = run + "\\UserData";
    settings_.record.userDataFolder = settings_.userDataFolder.c_str();
    // The pages' language and the languages they are told the user reads.
    settings_.locale = "zh-CN";
    settings_.record.locale = settings_.locale.c_str();
    settings_.acceptLanguages = "zh-CN,zh";
    settings_.record.acceptLanguages = settings_.acceptLanguages.c_str();
    // Asked for one process; the browser decides.
    settings_.record.singleProcess = 1;
    // A plug-in helper beside the program, which this engine does not use.
    settings_.companionProgram = run + "\\Pepper.exe";
    settings_.record.companionProgram = settings_.companionProgram.c_str();
}

// Another monitor's page holds while its own monitor is covered or the user paused.
void WallpaperBrowsers::UpdateMonitorBrowserHolds() {
    std::vector<std::pair<HWND, bool>> changed;
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        for (MonitorBrowser& browser : monitorBrowsers_) {
            const bool held = browser.standingAside || pausedByUser_;
            if (held == browser.held || !browser.window) continue;
            browser.held = held;
            changed.emplace_back(browser.window, held);
        }
    }
    for (const auto& [window, held] : changed) ApplyPause(window, held);
}

// The page has the mouse while it shows, and not while it is held.
void WallpaperBrowsers::UpdatePageMouse() {
    if (!currentFolder_.empty() && !PageHeld()) mouse_.Start(ReadFrameRate());
    else mouse_.Stop();
}

BrowserObject GetBrowserObject(HWND window) {
    BrowserObject browser;
    bridge::elibGetBrowserObject(window, browser.raw());
    return browser;
}

void WallpaperBrowsers::CreateBrowser(HWND surface, int width, int height) {
    // Without the runtime the surface stays empty, as for any browser that cannot be made.
    if (!BrowserBridgePresent()) {
        LV_LOG_ERROR("browser not started: browser runtime not loaded");
        return;
    }
    FillBrowserSettings();
    if (!bridge::elibBasisInterface(&settings_.record, events_.raw()))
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

void WallpaperBrowsers::OnBrowserReported(HWND window) {
    LV_LOG_INFO("browser reported: window %p", static_cast<void*>(window));
    std::optional<std::string> pending;
    std::string pendingFolder;
    bool onOtherMonitor = false;
    {
        std::lock_guard<std::mutex> guard(browserLock_);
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
        std::lock_guard<std::mutex> guard(browserLock_);
        browserWindow_.store(window);
        pending.swap(pendingUrl_);
        pendingFolder.swap(pendingFolder_);
    }
    if (PageHeld()) ApplyPause(window, true);
    if (pending) LoadIntoFrameOf(window, *pending, pendingFolder);
}

void WallpaperBrowsers::ForgetBrowserWindow() {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        window = browserWindow_.exchange(nullptr);
    }
    if (!window) return;
    EndRetiredBrowser();
    // Held, not ended: ending the last browser ends the browser process, and starting it
    // again for the next host costs seconds. Nothing is drawn meanwhile.
    ApplyPause(window, true);
    retiredBrowserWindow_ = window;
}

void WallpaperBrowsers::EndRetiredBrowser() {
    // The engine hears of a window destroyed with its parent, but not of one the window
    // system took down with another process: either way the browser is ended here.
    if (retiredBrowserWindow_) GetBrowserObject(retiredBrowserWindow_).CloseBrowser(true);
    retiredBrowserWindow_ = nullptr;
}

void WallpaperBrowsers::Load(const std::string& folderName, const std::string& pageName, bool pageInside) {
    currentFolder_ = folderName;
    currentPage_ = pageName;
    currentPageInside_ = pageInside;
    std::string url = WebWallpaperAddress(folderName, pageName, pageInside);
    UpdatePageMouse();
    {
        // The browser starts in the background: a wallpaper restored at start-up is
        // usually asked for before it exists, and is loaded once it does.
        std::lock_guard<std::mutex> guard(browserLock_);
        if (!browserWindow()) {
            pendingUrl_ = url;
            pendingFolder_ = folderName;
            return;
        }
    }
    LoadIntoFrameOf(browserWindow(), url, folderName);
}

void WallpaperBrowsers::SetProperty(const std::string& folderName, const std::string& key, const nlohmann::json& value) {
    // Every browser hears it, monitor 1's and those of the other monitors.
    std::vector<HWND> windows{browserWindow()};
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        for (const MonitorBrowser& browser : monitorBrowsers_) windows.push_back(browser.window);
    }
    const std::string url = WebWallpaperAddress(folderName, "index.html", true);
    for (HWND window : windows) {
        if (!window) continue;
        BrowserObject browser = GetBrowserObject(window);
        if (browser.reference() != 0) HandUserValue(browser.reference(), url, key, value);
    }
}

void WallpaperBrowsers::SetHold(std::atomic<bool>& hold, bool held) {
    const bool wasHeld = PageHeld();
    hold = held;
    if (PageHeld() == wasHeld) return;
    UpdatePageMouse();
    ApplyPause(browserWindow(), !wasHeld);
}

void WallpaperBrowsers::SetStandingAside(bool standAside) { SetHold(standingAside_, standAside); }

void WallpaperBrowsers::SetPausedByUser(bool paused) {
    SetHold(pausedByUser_, paused);
    UpdateMonitorBrowserHolds();
}

void WallpaperBrowsers::SetMonitorStandingAside(HWND surface, bool standAside) {
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        MonitorBrowser* browser = MonitorBrowserOf(surface);
        if (!browser) return;
        browser->standingAside = standAside;
    }
    UpdateMonitorBrowserHolds();
}

void WallpaperBrowsers::CreateMonitorBrowser(HWND surface, int width, int height) {
    if (!BrowserBridgePresent() || !surface) return;
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        if (MonitorBrowserOf(surface)) return;
        monitorBrowsers_.push_back(MonitorBrowser{surface});
    }
    if (bridge::elibCreateBrowser("", surface, 0, 0, 0, 0, width, height))
        LV_LOG_INFO("browser starting on monitor surface %p (%dx%d)", static_cast<void*>(surface), width, height);
    else
        LV_LOG_ERROR("elibCreateBrowser failed on monitor surface %p", static_cast<void*>(surface));
}

bool WallpaperBrowsers::HasMonitorBrowser(HWND surface) {
    std::lock_guard<std::mutex> guard(browserLock_);
    return MonitorBrowserOf(surface) != nullptr;
}

void WallpaperBrowsers::LoadOnMonitor(HWND surface, const std::string& folderName, const std::string& pageName,
                                      bool pageInside) {
    const std::string url = folderName.empty() ? std::string() : WebWallpaperAddress(folderName, pageName, pageInside);
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(browserLock_);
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

void WallpaperBrowsers::CloseMonitorBrowser(HWND surface) {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        for (auto it = monitorBrowsers_.begin(); it != monitorBrowsers_.end(); ++it) {
            if (it->surface != surface) continue;
            window = it->window;
            monitorBrowsers_.erase(it);
            break;
        }
    }
    if (window) GetBrowserObject(window).CloseBrowser(true);
}

std::vector<HWND> WallpaperBrowsers::MonitorBrowserSurfaces() {
    std::lock_guard<std::mutex> guard(browserLock_);
    std::vector<HWND> surfaces;
    for (const MonitorBrowser& browser : monitorBrowsers_) surfaces.push_back(browser.surface);
    return surfaces;
}

void WallpaperBrowsers::ClearPage() {
    // The empty page is nothing the user paused.
    SetPausedByUser(false);
    currentFolder_.clear();
    currentPage_.clear();
    UpdatePageMouse();
    {
        std::lock_guard<std::mutex> guard(browserLock_);
        pendingUrl_.reset();
        pendingFolder_.clear();
    }
    LoadIntoFrameOf(browserWindow(), "");
}

}  // namespace lv
