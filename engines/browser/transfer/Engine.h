#pragma once
// The bridge's engine objects and their references (References.cpp), the caller's events
// (Events.cpp) and the shared runtime (Runtime.cpp). The browser itself: Browser.h.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Devtools.h"
#include "Launcher.h"
#include "base/Log.h"
#include "lumivane_browser.h"

// The body of every export: no exception leaves the bridge. One that is thrown is logged
// with its place and the function gives fallback, as it does when the body ends without
// a return of its own.
#define GUARDED(fallback, ...)      \
    try {                           \
        __VA_ARGS__                 \
    }                               \
    LV_CATCH_LOG_RETURN(fallback)   \
    return fallback;

namespace lvb {

// Texts cross the interface in the system code page (lv::AnsiToUtf8 and back); the
// protocol speaks UTF-8.
// The two-call text protocol: size needed (length + 1, 0 for ""), copies when it fits.
int CopyText(const std::string& text, char* buffer, int size);

struct EngineObject {
    explicit EngineObject(int cls) : classNumber(cls) {}
    virtual ~EngineObject() = default;
    const int classNumber;
};

// References: one table, holds counted per reference.
uint32_t NewReference(std::shared_ptr<EngineObject> object);
std::shared_ptr<EngineObject> LookUp(uint32_t reference);
template <typename T>
std::shared_ptr<T> LookUpAs(uint32_t reference) {
    return std::dynamic_pointer_cast<T>(LookUp(reference));
}
int ReleaseReference(uint32_t reference);
int AddReference(uint32_t reference);
// Writes a new reference to object into a caller's wrapper (0 when object is null).
void HandOut(lvb_object* wrapper, std::shared_ptr<EngineObject> object);

void RegisterWrapperType(int classNumber, const void* type);
// The type word the caller registered for a class, or null.
const void* WrapperTypeOf(int classNumber);

struct CommandLine : EngineObject {
    CommandLine() : EngineObject(LVB_CLASS_COMMAND_LINE) {}
    std::mutex lock;
    std::string program = "chromium";
    std::vector<std::pair<std::string, std::string>> switches;  // names without dashes, ANSI
    std::string Text();
    bool Has(const std::string& name);
    std::string Value(const std::string& name);
    void Add(const std::string& name, const std::string& value);
};

struct Request : EngineObject {
    Request() : EngineObject(LVB_CLASS_REQUEST) {}
    std::mutex lock;
    std::string url, method = "GET", referrer;  // ANSI
    std::map<std::string, std::string> headers;
    std::string postData;
    int resourceType = 0;
};

struct MenuModel : EngineObject {
    MenuModel() : EngineObject(LVB_CLASS_MENU_MODEL) {}
    struct Item {
        int type = 1;
        int commandId = 0;
        std::string label;
        int group = -1;
        bool visible = true, enabled = true, checked = false;
        std::shared_ptr<MenuModel> subMenu;
    };
    std::mutex lock;
    std::vector<Item> items;
};

struct MenuParams : EngineObject {
    MenuParams() : EngineObject(LVB_CLASS_MENU_PARAMS) {}
    int x = 0, y = 0, typeFlags = 0;
    std::string linkUrl, selectionText, unfilteredLinkUrl, sourceUrl, pageUrl, frameUrl, frameCharset;
};

class Browser;

struct AuthCallback : EngineObject {
    AuthCallback() : EngineObject(LVB_CLASS_AUTH_CALLBACK) {}
    std::weak_ptr<Browser> browser;
    std::string requestId;
    bool answered = false;
};

struct FileDialogCallback : EngineObject {
    FileDialogCallback() : EngineObject(LVB_CLASS_FILE_DIALOG_CALLBACK) {}
    bool answered = false;
    int selectedFilter = 0, fileList = 0;
};

struct TextValue : EngineObject {
    explicit TextValue(std::string t) : EngineObject(0), text(std::move(t)) {}
    std::string text;  // ANSI
};

struct FrameHandle : EngineObject {
    FrameHandle(std::shared_ptr<Browser> b, std::string id)
        : EngineObject(LVB_CLASS_FRAME), browser(std::move(b)), frameId(std::move(id)) {}
    std::shared_ptr<Browser> browser;
    std::string frameId;
};

struct ScriptContext : EngineObject {
    ScriptContext(std::shared_ptr<Browser> b, int id)
        : EngineObject(LVB_CLASS_SCRIPT_CONTEXT), browser(std::move(b)), contextId(id) {}
    std::shared_ptr<Browser> browser;
    int contextId;
};

// Frames drawn a second at most, for every browser: 1 to 60, 30 until set.
constexpr int kDefaultFrameRate = 30;
int SetFrameRate(int framesPerSecond);
int FrameRate();

// The shared runtime: one browser process for all browsers, started with the first
// browser, started again after a crash and ended with the last browser.
std::shared_ptr<DevtoolsClient> Runtime();
void SetSettings(const lvb_settings* settings, lvb_events* events);
// Fires the command-line event and gathers what the next browser process starts with.
LaunchOptions NextLaunchOptions();
void OnRuntimeEvent(const std::string& method, const Json& params, const std::string& sessionId);
std::vector<std::shared_ptr<Browser>> AllBrowsers();
std::shared_ptr<Browser> BrowserOfWindow(HWND window);
std::shared_ptr<Browser> BrowserOfSession(const std::string& sessionId);
void AddBrowser(std::shared_ptr<Browser> browser);
void RemoveBrowser(Browser* browser);
void SetProxy(const std::string& proxy);
void SetBrowserProgramForTesting(const std::string& unixPath);

// Events, one at a time, on engine threads, by their slot (LVB_EVENT_*). Object arguments
// become wrappers of the registered types for the duration of the call.
void SetEventObject(lvb_events* events);
void FireCommandLineEvent(const std::shared_ptr<CommandLine>& commandLine);
// The runtime-ready event.
void ReportRuntimeReady();
void FireBrowserEvent(int slot, const std::shared_ptr<Browser>& browser);
void FireFrameEvent(int slot, const std::shared_ptr<Browser>& browser, const std::string& frameId);
void FireContextEvent(int slot, const std::shared_ptr<Browser>& browser, const std::string& frameId, int contextId);
int FirePopupEvent(const std::shared_ptr<Browser>& browser, const std::string& ansiUrl);
int FireCloseEvent(const std::shared_ptr<Browser>& browser);

HWND CreateBrowserWindow(HWND parent, int x, int y, int width, int height);

}  // namespace lvb
