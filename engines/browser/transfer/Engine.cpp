/*
 * Keeps the process-wide state behind the caller's interface: numbered references to engine
 * objects, the caller's settings and event table, and the list of live browsers. Settings are
 * stored first and read when launch options are put together, where the caller's first event may
 * still change the switches. Protocol events come in through OnRuntimeEvent and go to the browser
 * that owns their session; events for the caller go out through CallEvent, their objects wrapped
 * in references that last for the call. Adding a browser starts the supervisor and removing the
 * last one stops it. Each group of state has its own lock.
 */
#include "Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "Base64.h"
#include "base/WineShim.h"
#include "base/Text.h"
#include "Supervisor.h"

namespace lvb {

// ---- frame rate ----

namespace {
std::atomic<int> g_frameRate{kDefaultFrameRate};
}

int SetFrameRate(int framesPerSecond) {
    // 0 or a negative rate becomes 1 and 144 becomes 60; the caller gets back the rate in force.
    const int rate = std::clamp(framesPerSecond, 1, 60);
    g_frameRate = rate;
    return rate;
}

int FrameRate() { return g_frameRate; }

// ---- texts ----

int CopyText(const std::string& text, char* buffer, int size) {
    // An empty text reports 0, not the 1 its terminator would need.
    if (text.empty()) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    // The size needed counts the terminator and does not depend on the buffer, so a caller can ask
    // with a null buffer first. "hello" with size 4 stores "hel" and a NUL and returns 6.
    int needed = static_cast<int>(text.size()) + 1;
    if (buffer && size > 0) {
        int n = std::min(size - 1, static_cast<int>(text.size()));
        memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return needed;
}

// ---- references ----

namespace {
// holds counts the caller's claims on one number. It is separate from the shared_ptr's own count,
// which also covers the engine's use of the object.
struct Entry {
    std::shared_ptr<EngineObject> object;
    int holds;
};
std::mutex g_referenceLock;
// Never destroyed: what the caller still holds must not be torn down while the process ends.
std::map<uint32_t, Entry>& g_references = *new std::map<uint32_t, Entry>;
// Raised before use, so the first number given out is 0x1001. 0 stands for no object.
uint32_t g_nextReference = 0x1000;
std::mutex g_typeLock;
std::map<int, const void*> g_types;
}  // namespace

// Every call gives a new number with one hold, even for an object that already has one; each
// number is released on its own.
uint32_t NewReference(std::shared_ptr<EngineObject> object) {
    if (!object) return 0;
    std::lock_guard<std::mutex> guard(g_referenceLock);
    uint32_t reference = ++g_nextReference;
    g_references[reference] = Entry{std::move(object), 1};
    return reference;
}

// The returned pointer is copied under the lock, so the object outlives a release on another
// thread while it is in use.
std::shared_ptr<EngineObject> LookUp(uint32_t reference) {
    std::lock_guard<std::mutex> guard(g_referenceLock);
    auto it = g_references.find(reference);
    return it == g_references.end() ? nullptr : it->second.object;
}

int ReleaseReference(uint32_t reference) {
    // Declared before the guard because locals are destroyed in reverse order: the mutex is free
    // by the time the object's destructor runs, and that destructor may itself use the reference
    // table.
    std::shared_ptr<EngineObject> last;  // destroyed outside the lock
    std::lock_guard<std::mutex> guard(g_referenceLock);
    auto it = g_references.find(reference);
    if (it == g_references.end()) return 0;
    // With two holds the first release leaves the entry in place and the second removes it. Later
    // calls with that number return 0.
    if (--it->second.holds == 0) {
        last = std::move(it->second.object);
        g_references.erase(it);
    }
    return 1;
}

// Adds a hold to a number still in the table; one already released to the end cannot be brought
// back.
int AddReference(uint32_t reference) {
    std::lock_guard<std::mutex> guard(g_referenceLock);
    auto it = g_references.find(reference);
    if (it == g_references.end()) return 0;
    ++it->second.holds;
    return 1;
}

void HandOut(lvb_object* wrapper, std::shared_ptr<EngineObject> object) {
    // The caller owns the one hold of the new number. A null object writes 0 into the wrapper.
    if (wrapper) wrapper->reference = NewReference(std::move(object));
}

void RegisterWrapperType(int classNumber, const void* type) {
    std::lock_guard<std::mutex> guard(g_typeLock);
    // A second registration for the same class number replaces the first. Wrappers made for event
    // arguments carry this pointer as their type.
    g_types[classNumber] = type;
}

static const void* WrapperType(int classNumber) {
    std::lock_guard<std::mutex> guard(g_typeLock);
    auto it = g_types.find(classNumber);
    return it == g_types.end() ? nullptr : it->second;
}

// ---- command line ----

static std::string SwitchName(const std::string& name) {
    // "--lang", "-lang" and "lang" all become "lang", so callers may write any form. A name of
    // dashes alone becomes empty, which Add ignores.
    size_t start = name.find_first_not_of('-');
    return start == std::string::npos ? std::string() : name.substr(start);
}

std::string CommandLine::Text() {
    std::lock_guard<std::mutex> guard(lock);
    std::string text = program;
    // Name "lang" with value "en" adds " --lang=en"; an empty value adds the name alone. Nothing
    // is quoted here.
    for (auto& [name, value] : switches) text += " --" + name + (value.empty() ? "" : "=" + value);
    return text;
}

bool CommandLine::Has(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    std::string wanted = SwitchName(name);
    for (auto& s : switches) if (s.first == wanted) return true;
    return false;
}

std::string CommandLine::Value(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    std::string wanted = SwitchName(name);
    // The first of several equal names wins. A switch without a value and a missing switch both
    // give an empty text; Has tells them apart.
    for (auto& s : switches) if (s.first == wanted) return s.second;
    return {};
}

void CommandLine::Add(const std::string& name, const std::string& value) {
    std::string clean = SwitchName(name);
    if (clean.empty()) return;
    std::lock_guard<std::mutex> guard(lock);
    // Appended even when the name is already there, so Value keeps answering with the earlier one.
    switches.emplace_back(clean, value);
}

// ---- settings, runtime, events ----

namespace {
struct Settings {
    std::wstring cacheFolder, userDataFolder;
    std::string locale, acceptLanguages;
};
Settings g_settings;
// The caller's own table, kept by pointer, so it must stay valid for as long as events can fire.
lvb_events* g_events = nullptr;
std::mutex g_settingsLock;
std::string g_proxy;
std::string g_browserProgram;  // tests only
// Recursive, because a handler may call back into the engine and set off another event on the same
// thread.
std::recursive_mutex g_eventLock;
// Held while a browser's stateLock_ is taken through targetId() and sessionId(), so code holding
// stateLock_ must not ask for this one.
std::mutex g_browserLock;
// Never destroyed: while the process ends, nothing of a browser may run.
std::vector<std::shared_ptr<Browser>>& g_browsers = *new std::vector<std::shared_ptr<Browser>>;

// Switches that mean something to Chromium and cannot weaken what a page may reach.
const char* const kPassedSwitches[] = {"touch-events", "lang", "accept-lang", "autoplay-policy",
                                        "force-color-profile", "proxy-server", "proxy-bypass-list",
                                        "disable-gpu", "enable-features", "disable-features"};

std::wstring FolderOrDefault(const char* ansi, const wchar_t* fallbackName) {
    std::wstring folder = lv::AnsiToWide(lv::TextOrEmpty(ansi));
    if (!folder.empty()) return folder;
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    // The folder of the process's program, not of this library: C:\App\host.exe with L"Cache"
    // gives C:\App\Cache. Without a backslash npos + 1 is 0, and the fallback name stands alone.
    return path.substr(0, path.find_last_of(L'\\') + 1) + fallbackName;
}
}  // namespace


void SetSettings(const lvb_settings* settings, lvb_events* events) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_events = events;
    // Reset first, so a text missing from this call does not linger from an earlier one. Null
    // settings leave the default folders and empty texts.
    g_settings = Settings{};
    g_settings.cacheFolder = FolderOrDefault(settings ? settings->cacheFolder : nullptr, L"Cache");
    g_settings.userDataFolder = FolderOrDefault(settings ? settings->userDataFolder : nullptr, L"UserData");
    if (settings && settings->locale) g_settings.locale = lv::SystemToUtf8(settings->locale);
    if (settings && settings->acceptLanguages) g_settings.acceptLanguages = lv::SystemToUtf8(settings->acceptLanguages);
}

void SetProxy(const std::string& proxy) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    // Takes effect when launch options are next put together.
    g_proxy = proxy;
}

void SetBrowserProgramForTesting(const std::string& unixPath) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_browserProgram = unixPath;
}

std::shared_ptr<DevtoolsClient> Runtime() { return TheSupervisor().Client(); }

// Calls the caller's operation in slot index - 1, event numbers starting at 1. Without a table or
// an operation the result is 0, which callers cannot tell from a handler's own 0. The cast is
// unchecked: the words passed must match the operation's parameters in number and type, since
// under __stdcall on 32-bit x86 the callee removes them from the stack.
template <typename... Words>
static intptr_t CallEvent(int index, Words... words) {
    lvb_events* events = g_events;
    if (!events || !events->operations || index < 1 || index > LVB_EVENT_COUNT) return 0;
    auto operation = reinterpret_cast<intptr_t(__stdcall*)(lvb_events*, Words...)>(
        const_cast<void*>(events->operations[index - 1]));
    if (!operation) return 0;
    // One event at a time across all threads; a handler that blocks holds up the events of the
    // others.
    std::lock_guard<std::recursive_mutex> guard(g_eventLock);
    return operation(events, words...);
}

// An engine-owned wrapper for an event argument, alive for the call.
class EventArgument {
public:
    EventArgument(int classNumber, std::shared_ptr<EngineObject> object) {
        wrapper_.type = WrapperType(classNumber);
        wrapper_.reference = NewReference(std::move(object));
    }
    // Gives back only the event's own hold. If the handler added one during the call, the number
    // stays valid afterwards. A null object got number 0 and has nothing to release.
    ~EventArgument() { if (wrapper_.reference) ReleaseReference(wrapper_.reference); }
    lvb_object* get() { return &wrapper_; }

private:
    lvb_object wrapper_{};
};

void FireBrowserEvent(int index, const std::shared_ptr<Browser>& browser) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    CallEvent(index, b.get());
}

void FireFrameEvent(int index, const std::shared_ptr<Browser>& browser, const std::string& frameId) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    // A new handle for each event, so two events about one frame carry different objects and
    // numbers; the frame is recognised by its id.
    EventArgument f(LVB_CLASS_FRAME, std::make_shared<FrameHandle>(browser, frameId));
    CallEvent(index, b.get(), f.get());
}

void FireContextEvent(int index, const std::shared_ptr<Browser>& browser, const std::string& frameId, int contextId) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    EventArgument f(LVB_CLASS_FRAME, std::make_shared<FrameHandle>(browser, frameId));
    EventArgument c(LVB_CLASS_SCRIPT_CONTEXT, std::make_shared<ScriptContext>(browser, contextId));
    CallEvent(index, b.get(), f.get(), c.get());
}

int FirePopupEvent(const std::shared_ptr<Browser>& browser, const std::string& ansiUrl) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    EventArgument f(LVB_CLASS_FRAME, std::make_shared<FrameHandle>(browser, browser->MainFrameId()));
    const int kNewForegroundTab = 3;
    // The address is passed as a plain pointer into ansiUrl, good only during the call; a handler
    // must copy what it wants to keep.
    return static_cast<int>(CallEvent(9, b.get(), f.get(), ansiUrl.c_str(), "", kNewForegroundTab, 1));
}

int FireCloseEvent(const std::shared_ptr<Browser>& browser) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    return static_cast<int>(CallEvent(28, b.get()));
}

static bool OpenedByOurPage(const std::string& openerId) {
    std::lock_guard<std::mutex> guard(g_browserLock);
    // The check for an empty opener matters: a browser without a target yet has an empty targetId
    // and would otherwise match.
    for (auto& b : g_browsers) if (!openerId.empty() && b->targetId() == openerId) return true;
    return false;
}

void OnRuntimeEvent(const std::string& method, const Json& params, const std::string& sessionId) {
    if (sessionId.empty()) {
        // However a page's new window came about, it is closed at once.
        const Json& info = At(params, {"targetInfo"});
        if (method == "Target.targetCreated" && OpenedByOurPage(TextOf(At(info, {"openerId"})))) {
            // Send and not Call, which refuses to wait on the reader thread.
            if (auto client = Runtime())
                client->Send("Target.closeTarget", {{"targetId", TextOf(At(info, {"targetId"}))}});
        }
        return;
    }
    // The list's lock is already free here, and the shared pointer keeps the browser alive through
    // OnEvent even if it is removed meanwhile. An event for an unknown session is dropped.
    if (auto browser = BrowserOfSession(sessionId)) browser->OnEvent(method, params);
}

LaunchOptions NextLaunchOptions() {
    Settings settings;
    std::string proxy;
    LaunchOptions options;
    {
        // Copied out, so the lock is free when the event below runs and its handler may change
        // settings or proxy.
        std::lock_guard<std::mutex> guard(g_settingsLock);
        settings = g_settings;
        proxy = g_proxy;
        options.browserProgram = g_browserProgram;
    }
    auto commandLine = std::make_shared<CommandLine>();
    // Switches are held in the system's code page, as the caller reads and writes them, and turned
    // back into UTF-8 further down.
    if (!settings.locale.empty()) commandLine->Add("lang", lv::Utf8ToSystem(settings.locale));
    if (!settings.acceptLanguages.empty()) commandLine->Add("accept-lang", lv::Utf8ToSystem(settings.acceptLanguages));
    if (!proxy.empty()) commandLine->Add("proxy-server", proxy);
    {
        // The caller sees the switches set so far and may add its own. The block ends the event's
        // hold before the list is read.
        EventArgument cmd(LVB_CLASS_COMMAND_LINE, commandLine);
        CallEvent(1, cmd.get());
    }

    options.userDataFolder = settings.userDataFolder;
    // Failure is not checked: an existing folder is the usual case. Only the last part of a path
    // is created.
    CreateDirectoryW(settings.userDataFolder.c_str(), nullptr);
    CreateDirectoryW(settings.cacheFolder.c_str(), nullptr);
    // At least 640 by 480, even if the system reports a smaller screen or 0.
    options.width = std::max(640, GetSystemMetrics(SM_CXSCREEN));
    options.height = std::max(480, GetSystemMetrics(SM_CYSCREEN));
    {
        // Still needed after the event, since a handler that kept a hold could be adding switches
        // from another thread.
        std::lock_guard<std::mutex> lock(commandLine->lock);
        for (auto& [name, value] : commandLine->switches) {
            // Names must match the list exactly; any other switch is left out without a message.
            bool passed = std::any_of(std::begin(kPassedSwitches), std::end(kPassedSwitches),
                                      [&](const char* s) { return name == s; });
            if (!passed) continue;
            std::string word = "--" + lv::SystemToUtf8(name);
            if (!value.empty()) word += "=" + lv::SystemToUtf8(value);
            // Quoted as one shell word, so spaces or quotes in a value cannot split it: name
            // "lang" and value "en-US" form the single word --lang=en-US.
            options.extraSwitches += " " + lv::PosixShellWord(word);
        }
    }
    const std::string unixCache = lv::WineUnixPath(settings.cacheFolder);
    // Added after the filter, because disk-cache-dir is not among the switches taken from the
    // caller. Left out when the folder has no Unix path.
    if (!unixCache.empty()) options.extraSwitches += " " + lv::PosixShellWord("--disk-cache-dir=" + unixCache);
    return options;
}

void ReportRuntimeReady() { CallEvent(2); }

std::vector<std::shared_ptr<Browser>> AllBrowsers() {
    std::lock_guard<std::mutex> guard(g_browserLock);
    // A copy, so the caller can walk the browsers and call into them without the lock, even while
    // others are added or removed.
    return g_browsers;
}

void AddBrowser(std::shared_ptr<Browser> browser) {
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        g_browsers.push_back(std::move(browser));
    }
    // Called for each browser added, not just the first, and outside the lock.
    TheSupervisor().Start();
}

void RemoveBrowser(Browser* browser) {
    std::shared_ptr<Browser> last;  // released outside the lock
    bool none;
    {
        std::lock_guard<std::mutex> guard(g_browserLock);
        // The pointer is only compared, not followed. One that is not in the list removes nothing.
        auto it = std::find_if(g_browsers.begin(), g_browsers.end(), [&](auto& b) { return b.get() == browser; });
        if (it != g_browsers.end()) {
            last = *it;
            g_browsers.erase(it);
        }
        // Read under the same lock as the removal, so it tells of the list exactly as this call
        // left it.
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
    // An empty id would match a browser that has no session yet; OnRuntimeEvent turns such ids
    // away before it asks.
    for (auto& b : g_browsers) if (b->sessionId() == sessionId) return b;
    return nullptr;
}

}  // namespace lvb

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Thread starts and ends need no work here, so their notifications are switched off.
        // Nothing is torn down at detach either, in line with the tables that are left
        // undestroyed.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
