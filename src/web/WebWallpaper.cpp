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
std::atomic<bool> g_paused{false};

BrowserSettings* FillBrowserSettings() {
    auto settings = std::make_unique<BrowserSettings>();
    const std::string& run = RunDirectory();
    settings->cacheFolder = run + "\\Cache";
    settings->record.cacheFolder = settings->cacheFolder.c_str();  // 0
    settings->userDataFolder = run + "\\UserData";
    settings->record.userDataFolder = settings->userDataFolder.c_str();  // 4
    settings->locale = "zh-CN";
    settings->record.locale = settings->locale.c_str();  // 16
    settings->acceptLanguages = "zh-CN,zh";
    settings->record.acceptLanguages = settings->acceptLanguages.c_str();  // 24
    settings->record.singleProcess = 1;  // 20
    settings->companionProgram = run + "\\Pepper.exe";
    settings->record.companionProgram = settings->companionProgram.c_str();  // 28
    g_settings = std::move(settings);
    return g_settings.get();
}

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
    auto values = CurrentValues(model, ReadSavedValues(folder));
    for (const UserProperty& property : model.properties) {
        if (property.kind != PropertyKind::ReadOnly) HandUserValue(browser, url, property.key, values[property.key]);
    }
}

void LoadIntoMainFrame(const std::string& url, const std::string& folder = {}) {
    HWND window = BrowserWindow();
    if (!window) return;
    FrameObject frame = [&] {
        BrowserObject browser = GetBrowserObject(window);
        if (!folder.empty() && browser.reference() != 0) HandUserValues(browser.reference(), folder, url);
        return browser.GetMainFrame();
    }();
    frame.LoadURL(url);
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

std::string WebWallpaperAddress(const std::string& folderName) {
    std::string folder = RunDirectory() + "\\weidong";
    // Character-wise: a GBK trail byte can be a backslash.
    for (size_t i = 0; i < folder.size(); i += GbkCharLength(folder, i)) {
        if (folder[i] == '\\') folder[i] = '/';
    }
    std::string url = EncodeUri("file:///" + folder + "/" + folderName + "/index.html", 0);
    // encodeURI keeps "#" and "?", which in a file name would cut the path short.
    std::string escaped;
    for (char c : url) {
        if (c == '#') escaped += "%23";
        else if (c == '?') escaped += "%3F";
        else escaped += c;
    }
    return escaped;
}

HWND BrowserWindow() { return g_browserWindow.load(); }

void BrowserReported(HWND window) {
    LV_LOG_INFO("browser reported: window %p", static_cast<void*>(window));
    std::optional<std::string> pending;
    std::string pendingFolder;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        g_browserWindow.store(window);
        pending.swap(g_pendingUrl);
        pendingFolder.swap(g_pendingFolder);
    }
    if (g_paused) ApplyPause(window, true);
    if (pending) LoadIntoMainFrame(*pending, pendingFolder);
}

const std::string& CurrentWebWallpaper() { return g_currentFolder; }

void ForgetBrowserWindow() {
    std::lock_guard<std::mutex> guard(g_browserLock);
    g_browserWindow.store(nullptr);
}

void LoadWebWallpaper(const std::string& folderName) {
    g_currentFolder = folderName;
    std::string url = WebWallpaperAddress(folderName);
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
    HWND window = BrowserWindow();
    if (!window) return;
    BrowserObject browser = GetBrowserObject(window);
    if (browser.reference() != 0) HandUserValue(browser.reference(), WebWallpaperAddress(folderName), key, value);
}

void SetWebWallpaperPaused(bool paused) {
    if (g_paused.exchange(paused) == paused) return;
    ApplyPause(BrowserWindow(), paused);
}

void ClearWebPage() {
    g_currentFolder.clear();
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        g_pendingUrl.reset();
        g_pendingFolder.clear();
    }
    LoadIntoMainFrame("");
}

}  // namespace lv
