// The shared runtime: the settings the caller gave, the one browser process's launch
// options, the browsers it shows, and the events of the browser process itself.
#include <algorithm>
#include <atomic>

#include "Browser.h"
#include "Supervisor.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace lvb {

// ---- frame rate ----

namespace {
std::atomic<int> g_frameRate{kDefaultFrameRate};
}

int SetFrameRate(int framesPerSecond) {
    // 0 becomes 1 and 144 becomes 60; the caller gets back the rate that took effect.
    const int rate = std::clamp(framesPerSecond, 1, 60);
    g_frameRate = rate;
    return rate;
}

int FrameRate() { return g_frameRate; }

// ---- settings and browsers ----

namespace {
struct Settings {
    std::wstring cacheFolder, userDataFolder;
    std::string locale, acceptLanguages;
};
Settings g_settings;
// Guards g_proxy and g_browserProgram as well as g_settings; g_browserLock guards g_browsers
// alone.
std::mutex g_settingsLock;
std::string g_proxy;
std::string g_browserProgram;  // tests only
std::mutex g_browserLock;
// Never destroyed: while the process ends, nothing of a browser may run.
std::vector<std::shared_ptr<Browser>>& g_browsers = *new std::vector<std::shared_ptr<Browser>>;

// Switches that mean something to Chromium and cannot weaken what a page may reach.
const char* const kPassedSwitches[] = {"touch-events", "lang", "accept-lang", "autoplay-policy",
                                        "force-color-profile", "proxy-server", "proxy-bypass-list",
                                        "disable-gpu", "enable-features", "disable-features"};

// The fallback lies beside the program's executable, not this DLL: for C:\App\host.exe, "Cache"
// gives C:\App\Cache. If the path has no backslash, npos + 1 wraps to 0 and the bare name is left,
// relative to the current directory.
std::wstring FolderOrDefault(const char* ansi, const wchar_t* fallbackName) {
    std::wstring folder = lv::AnsiToWide(lv::TextOrEmpty(ansi));
    if (!folder.empty()) return folder;
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    return path.substr(0, path.find_last_of(L'\\') + 1) + fallbackName;
}
}  // namespace


// Null settings are allowed and select both default folders. The values are only stored here;
// NextLaunchOptions() reads them when the next launch is prepared.
void SetSettings(const lvb_settings* settings, lvb_events* events) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    SetEventObject(events);
    // Cleared first, so that a locale or language list left out of this call does not survive from
    // an earlier one.
    g_settings = Settings{};
    g_settings.cacheFolder = FolderOrDefault(settings ? settings->cacheFolder : nullptr, L"Cache");
    g_settings.userDataFolder = FolderOrDefault(settings ? settings->userDataFolder : nullptr, L"UserData");
    if (settings && settings->locale) g_settings.locale = lv::SystemToUtf8(settings->locale);
    if (settings && settings->acceptLanguages) g_settings.acceptLanguages = lv::SystemToUtf8(settings->acceptLanguages);
}

void SetProxy(const std::string& proxy) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_proxy = proxy;
}

void SetBrowserProgramForTesting(const std::string& unixPath) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_browserProgram = unixPath;
}

std::shared_ptr<DevtoolsClient> Runtime() { return TheSupervisor().Client(); }

// An empty opener id matches nothing, even if a browser's own target id is still empty.
static bool OpenedByOurPage(const std::string& openerId) {
    std::lock_guard<std::mutex> guard(g_browserLock);
    for (auto& b : g_browsers) if (!openerId.empty() && b->targetId() == openerId) return true;
    return false;
}

// Events without a session concern the browser process itself; the others go to the browser that
// owns the session, and are dropped if none does.
void OnRuntimeEvent(const std::string& method, const Json& params, const std::string& sessionId) {
    if (sessionId.empty()) {
        // However a page's new window came about, it is closed at once.
        const Json& info = At(params, {"targetInfo"});
        if (method == "Target.targetCreated" && OpenedByOurPage(TextOf(At(info, {"openerId"})))) {
            if (auto client = Runtime())
                client->Send("Target.closeTarget", {{"targetId", TextOf(At(info, {"targetId"}))}});
        }
        return;
    }
    // The lock is released before OnEvent() runs, so the handler may use the browser list, and the
    // shared pointer keeps the browser alive even if it is removed meanwhile.
    if (auto browser = BrowserOfSession(sessionId)) browser->OnEvent(method, params);
}

LaunchOptions NextLaunchOptions() {
    Settings settings;
    std::string proxy;
    LaunchOptions options;
    {
        // The values are copied and the lock is let go before the command line event fires: a
        // handler that calls SetProxy() or SetSettings() on this thread would otherwise deadlock.
        std::lock_guard<std::mutex> guard(g_settingsLock);
        settings = g_settings;
        proxy = g_proxy;
        options.browserProgram = g_browserProgram;
    }
    auto commandLine = std::make_shared<CommandLine>();
    if (!settings.locale.empty()) commandLine->Add("lang", lv::Utf8ToSystem(settings.locale));
    if (!settings.acceptLanguages.empty()) commandLine->Add("accept-lang", lv::Utf8ToSystem(settings.acceptLanguages));
    if (!proxy.empty()) commandLine->Add("proxy-server", proxy);
    // Fired after our own switches are in, so that a handler sees them and can add more. A name it
    // adds again is appended, and both copies are passed on in that order.
    FireCommandLineEvent(commandLine);

    options.userDataFolder = settings.userDataFolder;
    // Creates the last folder of the path only, so its parent must exist. The result is not looked
    // at, since the call also fails when the folder is already there.
    CreateDirectoryW(settings.userDataFolder.c_str(), nullptr);
    CreateDirectoryW(settings.cacheFolder.c_str(), nullptr);
    // GetSystemMetrics returns 0 on failure, so the size is then 640 by 480.
    options.width = std::max(640, GetSystemMetrics(SM_CXSCREEN));
    options.height = std::max(480, GetSystemMetrics(SM_CYSCREEN));
    {
        // The event's receiver may still hold the command line and add to it from another thread.
        std::lock_guard<std::mutex> lock(commandLine->lock);
        for (auto& [name, value] : commandLine->switches) {
            // Names are compared exactly and by case, without dashes, which Add() has removed:
            // "lang" passes, "Lang" does not. A switch that is not listed is left out silently,
            // though CommandLine::Text() still shows it.
            bool passed = std::any_of(std::begin(kPassedSwitches), std::end(kPassedSwitches),
                                      [&](const char* s) { return name == s; });
            if (!passed) continue;
            // Name and value are quoted as one word, so a space or quote in the value cannot split
            // it into further switches. "lang" with "de" becomes the word --lang=de, with the
            // leading space that extraSwitches needs.
            std::string word = "--" + lv::SystemToUtf8(name);
            if (!value.empty()) word += "=" + lv::SystemToUtf8(value);
            options.extraSwitches += " " + lv::PosixShellWord(word);
        }
    }
    // Added after the filter, which does not list disk-cache-dir, so the cache folder comes from
    // the settings alone. Without a Unix path for it the switch is left out.
    const std::string unixCache = lv::WineUnixPath(settings.cacheFolder);
    if (!unixCache.empty()) options.extraSwitches += " " + lv::PosixShellWord("--disk-cache-dir=" + unixCache);
    return options;
}

// A copy, so the caller can go through the browsers without the lock, and each stays alive until
// the copy is gone.
std::vector<std::shared_ptr<Browser>> AllBrowsers() {
    std::lock_guard<std::mutex> guard(g_browserLock);
    return g_browsers;
}

// The browser is listed before the start, so that events the start brings can already find it. The
// lock is not held across Start().
void AddBrowser(std::shared_ptr<Browser> browser) {
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        g_browsers.push_back(std::move(browser));
    }
    TheSupervisor().Start();
}

// An unknown browser removes nothing, but Stop() is still called if the list is empty. The removed
// browser's pointer is let go on return, thus after Stop().
void RemoveBrowser(Browser* browser) {
    std::shared_ptr<Browser> last;  // released outside the lock
    bool none;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        auto it = std::find_if(g_browsers.begin(), g_browsers.end(), [&](auto& b) { return b.get() == browser; });
        if (it != g_browsers.end()) {
            last = *it;
            g_browsers.erase(it);
        }
        none = g_browsers.empty();
    }
    // The browser process lives as long as a browser does.
    if (none) TheSupervisor().Stop();
}

std::shared_ptr<Browser> BrowserOfWindow(HWND window) {
    std::lock_guard<std::mutex> guard(g_browserLock);
    for (auto& b : g_browsers) if (b->window() == window) return b;
    return nullptr;
}

std::shared_ptr<Browser> BrowserOfSession(const std::string& sessionId) {
    std::lock_guard<std::mutex> guard(g_browserLock);
    for (auto& b : g_browsers) if (b->sessionId() == sessionId) return b;
    return nullptr;
}

}  // namespace lvb

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // Thread attach and detach notices are turned off, as nothing here uses them. DllMain runs
    // under the loader lock, so no thread is started or waited for in it.
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
