// The bridge's C interface. No exception leaves these functions.
#include <cmath>
#include <thread>

#include "AudioCapture.h"
#include "Browser.h"
#include "base/Log.h"
#include "base/Text.h"

using namespace lvb;


namespace {

// Maps null to "" and leaves the bytes in the system code page. Use Utf8 below for text that goes
// into a protocol message.
std::string Text(const char* ansi) { return ansi ? ansi : ""; }

// The cast in LookUpAs checks the class: a reference to a frame or a menu passed as a browser
// gives null here, just like an unknown one. The exports rely on this null test for their
// arguments.
std::shared_ptr<Browser> BrowserRef(uint32_t reference) { return LookUpAs<Browser>(reference); }
std::shared_ptr<FrameHandle> FrameRef(uint32_t reference) { return LookUpAs<FrameHandle>(reference); }

// Evaluates in a frame and gives the result as text (UTF-8); false when nothing came back.
bool EvaluateText(const std::shared_ptr<Browser>& browser, const std::string& frameId, const std::string& code,
                  std::string& text) {
    Json value;
    if (!browser->Evaluate(frameId, code, value)) return false;
    if (value.is_string()) {
        text = TextOf(value);
    } else if (value.is_number()) {
        double n = NumberOf(value);
        // Whole numbers print without decimals: 3.0 gives "3", while 0.5 gives "0.500000". The
        // limit of 1e15 keeps the cast to long long in range; infinity fails it and goes to the
        // floating-point form.
        text = n == std::floor(n) && std::fabs(n) < 1e15 ? std::to_string(static_cast<long long>(n)) : std::to_string(n);
    } else if (value.is_boolean()) {
        text = FlagOf(value) ? "true" : "false";
    } else if (value.is_null()) {
        text = "null";
    } else {
        // Objects and arrays have no text form here. They give an empty text, but the function
        // still returns true, because the evaluation itself succeeded.
        text.clear();
    }
    return true;
}

// The result of EvaluateText is not needed: on failure text stays empty, and CopyText reports 0
// for it. A caller therefore sees the same 0 for an unknown frame, a failed script and an empty
// result.
int FrameText(uint32_t frame, const char* code, char* buffer, int size) {
    auto f = FrameRef(frame);
    if (!f) return 0;
    std::string text;
    EvaluateText(f->browser, f->frameId, code, text);
    return CopyText(lv::Utf8ToSystem(text), buffer, size);
}

// Sends one protocol mouse event and does not wait for an answer. An unknown browser reference is
// ignored. The coordinates pass through unchanged, and deltaY matters for the wheel only.
void Mouse(uint32_t browser, const char* type, const char* button, int x, int y, int clicks, int deltaY = 0) {
    auto b = BrowserRef(browser);
    if (!b) return;
    Json params = {{"type", type}, {"x", x}, {"y", y}, {"button", button}, {"clickCount", clicks}};
    if (std::string(type) == "mouseWheel") {
        params["deltaX"] = 0;
        params["deltaY"] = deltaY;
    }
    b->SendToPage("Input.dispatchMouseEvent", std::move(params));
}

std::string Utf8(const char* ansi) { return lv::SystemToUtf8(lv::TextOrEmpty(ansi)); }
// A string literal for script source: a JSON string is one.
std::string ScriptLiteral(const char* ansi) { return DumpJson(Json(Utf8(ansi))); }

std::shared_ptr<MenuModel> Menu(uint32_t reference) { return LookUpAs<MenuModel>(reference); }

// Runs f on one item while the menu's lock is held. The mutex is not recursive, so f must not call
// anything that locks the same menu. An unknown menu or an index outside 0 to count - 1 gives 0
// without calling f, so for the getters that 0 looks the same as a real value of 0.
template <typename F>
int MenuItem(uint32_t menu, int index, F f) {
    auto m = Menu(menu);
    if (!m) return 0;
    std::lock_guard<std::mutex> guard(m->lock);
    if (index < 0 || index >= static_cast<int>(m->items.size())) return 0;
    return f(m->items[index]);
}

// Appends, so the new item's index is the count from before the call.
int AddMenuItem(uint32_t menu, MenuModel::Item item) {
    auto m = Menu(menu);
    if (!m) return 0;
    std::lock_guard<std::mutex> guard(m->lock);
    m->items.push_back(std::move(item));
    return 1;
}

std::shared_ptr<MenuParams> Params(uint32_t reference) { return LookUpAs<MenuParams>(reference); }
// The pointer to member chooses which text to copy, so one function serves the text getters of the
// menu parameters. These texts are already in the system code page and need no conversion.
int ParamText(uint32_t params, std::string MenuParams::*field, char* buffer, int size) {
    auto p = Params(params);
    return p ? CopyText((*p).*field, buffer, size) : 0;
}

std::shared_ptr<Request> RequestRef(uint32_t reference) { return LookUpAs<Request>(reference); }

// Asks the page for its history and tests whether the entry step places away exists; go decides
// whether to move there as well. With 3 entries and current index 2, step 1 gives index 3, which
// is past the end, so the result is 0; step -1 gives index 1 and the result is 1.
int Navigation(uint32_t browser, int step, bool go) {
    auto b = BrowserRef(browser);
    if (!b) return 0;
    bool ok = false;
    Json history = b->CallPage("Page.getNavigationHistory", Json::object(), &ok);
    if (!ok) return 0;
    const Json& entries = At(history, {"entries"});
    int index = IntegerOf(At(history, {"currentIndex"})) + step;
    if (index < 0 || !entries.is_array() || index >= static_cast<int>(entries.size())) return 0;
    // The protocol names a history entry by its id, not by its position, so the id is read from
    // the entry at index. The move is only sent: the result 1 does not mean that the page has
    // loaded.
    if (go) b->SendToPage("Page.navigateToHistoryEntry", {{"entryId", IntegerOf(At(ItemAt(entries, index), {"id"}))}});
    return 1;
}

}  // namespace

extern "C" {

int __stdcall elibVersion() { return LVB_VERSION; }

// Remembers the wrapper's type word for this class. EventArgument puts that word into the wrappers
// it builds, so a class must be registered before the first event that passes an object of it.
void __stdcall elibNewClass(lvb_object* wrapper, int classNumber) {
    // The empty first argument turns the macro's fallback into a bare return, as a void function
    // needs. The exports without a result use the same form.
    GUARDED(, if (wrapper) RegisterWrapperType(classNumber, wrapper->type);)
}

int __stdcall elibBasisInterface(const lvb_settings* settings, lvb_events* events) {
    GUARDED(0, SetSettings(settings, events); return 1;)
}

// The two unnamed parameters are ignored. A result of 1 means that the window exists and the
// browser has been set going, not that a page is showing. If the window can't be created the
// result is 0 and no Browser object is made.
int __stdcall elibCreateBrowser(const char* url, void* parent, int x, int y, int, int, int width, int height) {
    GUARDED(0, {
        HWND window = CreateBrowserWindow(static_cast<HWND>(parent), x, y, width, height);
        if (!window) return 0;
        auto browser = std::make_shared<Browser>(window, width, height, Utf8(url));
        browser->Begin();
        // Starting the browser process takes a second or two: the browser-created event reports it later.
        AddBrowser(browser);
        return 1;
    })
}

// Writes reference 0 into the wrapper when no browser belongs to the window. A null wrapper is
// ignored before any lookup.
void __stdcall elibGetBrowserObject(void* window, lvb_object* browser) {
    GUARDED(, if (browser) HandOut(browser, BrowserOfWindow(static_cast<HWND>(window)));)
}

int __stdcall elibRelease(uint32_t reference, int) { GUARDED(0, return ReleaseReference(reference);) }
// Adds a hold to the same reference instead of making a new one, so each call needs a matching
// elibRelease.
int __stdcall elibAddRef(uint32_t reference, int) { GUARDED(0, return AddReference(reference);) }

int __stdcall lvbSetFrameRate(int framesPerSecond) { GUARDED(0, return SetFrameRate(framesPerSecond);) }

// Page, key and value must all be given. Only page is converted to UTF-8 here; key and value go on
// as the caller passed them.
int __stdcall lvbSetUserProperty(uint32_t browser, const char* page, const char* key, const char* value) {
    GUARDED(0, {
        auto b = BrowserRef(browser);
        if (!b || !page || !key || !value) return 0;
        return b->SetUserProperty(lv::SystemToUtf8(page), key, value) ? 1 : 0;
    })
}

// Tests: the Unix path of a browser program to start instead of the one found.
void __stdcall lvbSetBrowserProgramForTesting(const char* unixPath) {
    GUARDED(, SetBrowserProgramForTesting(Text(unixPath));)
}

// The counts go into locals first, so a caller may pass null for either number it does not want.
// On an unknown browser neither output is written.
int __stdcall elibGetFrameStatistics(uint32_t browser, int* received, int* shown) {
    GUARDED(0, {
        auto b = BrowserRef(browser);
        if (!b) return 0;
        int r = 0, s = 0;
        b->FrameStatistics(r, s);
        if (received) *received = r;
        if (shown) *shown = s;
        return 1;
    })
}

// Sound levels come from a test source instead of the system's output, from the next
// capture start on.
void __stdcall lvbSetSoundSourceForTesting(int source, int leftHz, int rightHz) {
    // The range test comes before the cast, so no number outside 0 to 2 becomes a SoundSource.
    // Other values leave the current setting alone.
    GUARDED(, if (source >= 0 && source <= 2) SetSoundSourceForTesting(static_cast<SoundSource>(source), leftHz, rightHz);)
}

int __stdcall lvbGetSoundStatistics(int* capturesStarted, int* runningSource) {
    GUARDED(0, {
        SoundStatistics statistics = CurrentSoundStatistics();
        if (capturesStarted) *capturesStarted = statistics.capturesStarted;
        if (runningSource) *runningSource = statistics.runningSource;
        return 1;
    })
}

// ---- command line ----

int __stdcall elibGetCmdString(uint32_t cmd, char* buffer, int size) {
    GUARDED(0, auto c = LookUpAs<CommandLine>(cmd); return c ? CopyText(c->Text(), buffer, size) : 0;)
}
int __stdcall elibHasCmdSwitchs(uint32_t cmd) {
    // Reads the switch list directly instead of through a CommandLine method, so it has to take
    // the lock itself.
    GUARDED(0, auto c = LookUpAs<CommandLine>(cmd); if (!c) return 0;
            std::lock_guard<std::mutex> guard(c->lock); return c->switches.empty() ? 0 : 1;)
}
int __stdcall elibHasCmdSwitch(uint32_t cmd, const char* name) {
    // Switch names are kept without leading dashes, so the caller asks for "name" and not
    // "--name". A null name is looked up as "".
    GUARDED(0, auto c = LookUpAs<CommandLine>(cmd); return c && c->Has(Text(name)) ? 1 : 0;)
}
int __stdcall elibGetCmdSwitchValue(uint32_t cmd, const char* name, char* buffer, int size) {
    GUARDED(0, auto c = LookUpAs<CommandLine>(cmd); return c ? CopyText(c->Value(Text(name)), buffer, size) : 0;)
}
void __stdcall elibAddCmdAppendSwitch(uint32_t cmd, const char* name) {
    // A switch without a value is stored with an empty one.
    GUARDED(, if (auto c = LookUpAs<CommandLine>(cmd)) c->Add(Text(name), "");)
}
void __stdcall elibAddCmdAppendSwitchWithValue(uint32_t cmd, const char* name, const char* value) {
    GUARDED(, if (auto c = LookUpAs<CommandLine>(cmd)) c->Add(Text(name), Text(value));)
}

// ---- browser ----

int __stdcall elibCanGoBack(uint32_t browser) { GUARDED(0, return Navigation(browser, -1, false);) }
// The result is dropped: at the first history entry, or with an unknown browser, the call does
// nothing. Call elibCanGoBack first to learn which it would be.
void __stdcall elibGoBack(uint32_t browser) { GUARDED(, Navigation(browser, -1, true);) }
int __stdcall elibCanGoForward(uint32_t browser) { GUARDED(0, return Navigation(browser, 1, false);) }
void __stdcall elibGoForward(uint32_t browser) { GUARDED(, Navigation(browser, 1, true);) }
int __stdcall elibIsLoading(uint32_t browser) { GUARDED(0, auto b = BrowserRef(browser); return b && b->IsLoading();) }
void __stdcall elibReload(uint32_t browser) { GUARDED(, if (auto b = BrowserRef(browser)) b->SendToPage("Page.reload");) }
void __stdcall elibReloadIgnoreCache(uint32_t browser) {
    GUARDED(, if (auto b = BrowserRef(browser)) b->SendToPage("Page.reload", {{"ignoreCache", true}});)
}
void __stdcall elibStopLoad(uint32_t browser) { GUARDED(, if (auto b = BrowserRef(browser)) b->SendToPage("Page.stopLoading");) }
// Counts a document only when the main frame is known and has an address other than about:blank,
// so a browser that has not navigated yet gives 0.
int __stdcall elibHasDocument(uint32_t browser) {
    GUARDED(0, {
        auto b = BrowserRef(browser);
        if (!b) return 0;
        FrameInfo main;
        return b->FindFrame(b->MainFrameId(), main) && !main.url.empty() && main.url != "about:blank" ? 1 : 0;
    })
}
// Until the main frame's id is known the wrapper receives reference 0. A FrameHandle shares
// ownership of its browser, so the Browser object stays in memory until the last frame reference
// to it is released.
void __stdcall elibGetMainFrame(uint32_t browser, lvb_object* frame) {
    GUARDED(, {
        auto b = BrowserRef(browser);
        HandOut(frame, b && !b->MainFrameId().empty() ? std::make_shared<FrameHandle>(b, b->MainFrameId()) : nullptr);
    })
}
void __stdcall elibGetFrame(uint32_t browser, const char* name, lvb_object* frame) {
    GUARDED(, {
        std::shared_ptr<FrameHandle> found;
        if (auto b = BrowserRef(browser)) {
            // Frame names are compared in UTF-8, so the caller's text is converted first. The
            // match is exact, and when several frames share a name the first one in the list wins.
            std::string wanted = Utf8(name);
            for (const FrameInfo& info : b->Frames())
                if (info.name == wanted) { found = std::make_shared<FrameHandle>(b, info.id); break; }
        }
        HandOut(frame, found);
    })
}
void __stdcall elibGetFrameIndex(uint32_t browser, int index, lvb_object* frame) {
    GUARDED(, {
        std::shared_ptr<FrameHandle> found;
        if (auto b = BrowserRef(browser)) {
            // The list is fetched anew on each call. If frames come or go between
            // elibGetFrameCount and this call, an index can mean another frame or fall outside the
            // list, which gives reference 0.
            auto frames = b->Frames();
            if (index >= 0 && index < static_cast<int>(frames.size()))
                found = std::make_shared<FrameHandle>(b, frames[index].id);
        }
        HandOut(frame, found);
    })
}
int __stdcall elibGetFrameCount(uint32_t browser) {
    GUARDED(0, auto b = BrowserRef(browser); return b ? static_cast<int>(b->Frames().size()) : 0;)
}
// A nonzero force closes without asking. Otherwise the close event decides: 0 lets the browser
// close and any other answer keeps it open. The browser is looked up before the event, so b keeps
// the object alive even if the handler releases the caller's reference.
void __stdcall elibCloseBrowser(uint32_t browser, int force) {
    GUARDED(, {
        auto b = BrowserRef(browser);
        if (!b) return;
        if (force || FireCloseEvent(b) == 0) b->Close();
    })
}
void* __stdcall elibGetWindowHandle(uint32_t browser) {
    GUARDED(nullptr, auto b = BrowserRef(browser); return b ? b->window() : nullptr;)
}
// Gives the level kept in the Browser object and does not ask the page, so it shows what
// elibSetZoomLevel last stored.
double __stdcall elibGetZoomLevel(uint32_t browser) { GUARDED(0.0, auto b = BrowserRef(browser); return b ? b->zoomLevel.load() : 0.0;) }
// Stores the level for elibGetZoomLevel and sends the page the matching factor, 1.2 to the power
// of the level: level 0 gives 1.0, level 2 gives 1.44 and level -1 about 0.83.
void __stdcall elibSetZoomLevel(uint32_t browser, float level) {
    GUARDED(, {
        auto b = BrowserRef(browser);
        if (!b) return;
        b->zoomLevel = level;
        // Chromium's zoom levels are steps of 20 %.
        b->SendToPage("Emulation.setPageScaleFactor", {{"pageScaleFactor", std::pow(1.2, static_cast<double>(level))}});
    })
}
int __stdcall elibPrint(uint32_t) { return 0; }
// A plain move has no button and a click count of 0.
void __stdcall elibMoveTo(uint32_t browser, int x, int y) { GUARDED(, Mouse(browser, "mouseMoved", "none", x, y, 0);) }
// Press and release both carry a click count of 1, which makes the pair count as a single click.
void __stdcall elibLeftDown(uint32_t browser, int x, int y) { GUARDED(, Mouse(browser, "mousePressed", "left", x, y, 1);) }
void __stdcall elibLeftUp(uint32_t browser, int x, int y) { GUARDED(, Mouse(browser, "mouseReleased", "left", x, y, 1);) }
void __stdcall elibRightDown(uint32_t browser, int x, int y) { GUARDED(, Mouse(browser, "mousePressed", "right", x, y, 1);) }
void __stdcall elibRightUp(uint32_t browser, int x, int y) { GUARDED(, Mouse(browser, "mouseReleased", "right", x, y, 1);) }
// The order matters: the move puts the pointer over the target, so the page can react to hovering,
// and the press must come before the release to form a click.
void __stdcall elibLeftClick(uint32_t browser, int x, int y) {
    GUARDED(, elibMoveTo(browser, x, y); elibLeftDown(browser, x, y); elibLeftUp(browser, x, y);)
}
void __stdcall elibRightClick(uint32_t browser, int x, int y) {
    GUARDED(, elibMoveTo(browser, x, y); elibRightDown(browser, x, y); elibRightUp(browser, x, y);)
}
// Windows counts turning the wheel away from the user as positive, while in the protocol a
// positive deltaY scrolls down. The sign is therefore flipped: a delta of 120 is sent as -120 and
// scrolls up.
void __stdcall elibMouseWheel(uint32_t browser, int x, int y, int delta) {
    GUARDED(, Mouse(browser, "mouseWheel", "none", x, y, 0, -delta);)
}
// kind picks the event: 0 is key down, 1 is key up and 2 is a typed character. Other kinds are
// dropped before the table is indexed. Key down is sent raw, so it enters no text by itself;
// typing a letter also needs a call with kind 2.
void __stdcall elibKeyboardEvent(uint32_t browser, int kind, int code, int modifiers) {
    GUARDED(, {
        auto b = BrowserRef(browser);
        if (!b) return;
        static const char* types[] = {"rawKeyDown", "keyUp", "char"};
        if (kind < 0 || kind > 2) return;
        Json params = {{"type", types[kind]}, {"modifiers", modifiers}};
        if (kind == 2) {
            // For a character, code is a UTF-16 unit and is sent as text: 97 gives "a".
            std::wstring ch(1, static_cast<wchar_t>(code));
            params["text"] = lv::WideToUtf8(ch);
        } else {
            // For key down and key up, code is a Windows virtual key code: 65 is the A key,
            // whatever its case.
            params["windowsVirtualKeyCode"] = code;
        }
        b->SendToPage("Input.dispatchKeyEvent", std::move(params));
    })
}
int __stdcall elibOpenDevTools(uint32_t) { return 0; }
void __stdcall elibCloseDevTools(uint32_t) {}
// Win32's GetFocus sees only windows attached to the calling thread's message queue, so call this
// on the thread that owns the browser window.
int __stdcall elibGetFocus(uint32_t browser) {
    GUARDED(0, auto b = BrowserRef(browser); return b && GetFocus() == b->window() ? 1 : 0;)
}
// Builds a call of window.find, whose arguments after the text are case-sensitive, backwards and
// wrap around. Its third argument is thus the opposite of forward: searching forward for abc
// without regard to case gives window.find("abc",false,false,true). ScriptLiteral quotes and
// escapes the text, so quotes and backslashes in it don't end the literal.
void __stdcall elibFindText(uint32_t browser, const char* text, int forward, int matchCase, int) {
    GUARDED(, if (auto b = BrowserRef(browser)) b->SendToPage("Runtime.evaluate",
        {{"expression", "window.find(" + ScriptLiteral(text) + "," + (matchCase ? "true" : "false") + "," +
                            (forward ? "false" : "true") + ",true)"}});)
}
// A match found by window.find is shown as the page's selection, so removing the selection also
// removes the mark. With clearSelection 0 there is nothing to do and the last match stays
// selected.
void __stdcall elibStopFinding(uint32_t browser, int clearSelection) {
    GUARDED(, if (auto b = BrowserRef(browser); b && clearSelection)
        b->SendToPage("Runtime.evaluate", {{"expression", "window.getSelection().removeAllRanges()"}});)
}
// The browser reference is ignored: SetProxy takes no browser, so the proxy is not a setting of a
// single one.
void __stdcall elibChangeProxy(uint32_t, const char* proxy) { GUARDED(, SetProxy(Text(proxy));) }

// ---- frame ----

void __stdcall elibExecuteCmd(uint32_t frame, const char* command) {
    // The command name is put between quotes in the script without escaping, so only the names in
    // the list may reach it. The comparison is exact: "selectAll" works, "selectall" does nothing.
    GUARDED(, {
        auto f = FrameRef(frame);
        if (!f) return;
        static const char* allowed[] = {"undo", "redo", "cut", "copy", "paste", "delete", "selectAll"};
        std::string name = Text(command);
        for (const char* a : allowed)
            if (name == a)
                f->browser->SendToPage("Runtime.evaluate",
                                       {{"expression", "document.execCommand('" + name + "')"}});
    })
}
void __stdcall elibViewSource(uint32_t frame) {
    GUARDED(, {
        auto f = FrameRef(frame);
        FrameInfo info;
        if (f && f->browser->FindFrame(f->frameId, info) && info.url.rfind("https://", 0) == 0)
            f->browser->Navigate(f->frameId, lv::Utf8ToSystem("view-source:" + info.url));
    })
}
// The test for documentElement keeps the script from throwing on a document without a root
// element; such a document gives an empty text.
int __stdcall elibGetSource(uint32_t frame, char* buffer, int size) {
    GUARDED(0, return FrameText(frame, "document.documentElement ? document.documentElement.outerHTML : ''", buffer, size);)
}
// innerText gives the text as rendered, without markup or hidden elements. A document without a
// body gives an empty text.
int __stdcall elibGetText(uint32_t frame, char* buffer, int size) {
    GUARDED(0, return FrameText(frame, "document.body ? document.body.innerText : ''", buffer, size);)
}
// The address is copied under the request's lock, and the lock is released before Navigate runs,
// so a slow navigation can't block other calls on the same request.
void __stdcall elibLoadRequest(uint32_t frame, uint32_t request) {
    GUARDED(, {
        auto f = FrameRef(frame);
        auto r = RequestRef(request);
        if (!f || !r) return;
        std::string url;
        {
            std::lock_guard<std::mutex> guard(r->lock);
            url = r->url;
        }
        // Navigations are GET: headers and post data of the request are not sent.
        f->browser->Navigate(f->frameId, url);
    })
}
void __stdcall elibLoadURL(uint32_t frame, const char* url) {
    GUARDED(, if (auto f = FrameRef(frame)) f->browser->Navigate(f->frameId == f->browser->MainFrameId() ? "" : f->frameId, Text(url));)
}
// Replaces the frame's document in place instead of navigating, so no history entry is made. The
// third parameter is ignored.
void __stdcall elibLoadString(uint32_t frame, const char* html, const char*) {
    GUARDED(, if (auto f = FrameRef(frame)) f->browser->SendToPage("Page.setDocumentContent",
        {{"frameId", f->frameId}, {"html", Utf8(html)}});)
}
// Sends the script and returns at once; its result and its errors are not reported. Use
// elibExecuteJavaScriptEx to get a result. The last two parameters are ignored.
void __stdcall elibExecuteJavaScript(uint32_t frame, const char* code, const char*, int) {
    GUARDED(, if (auto f = FrameRef(frame)) f->browser->SendToPage("Runtime.evaluate", {{"expression", Utf8(code)}});)
}
// Compares with the main frame's id at the time of the call, not the one from when the handle was
// made.
int __stdcall elibIsMain(uint32_t frame) {
    GUARDED(0, auto f = FrameRef(frame); return f && f->frameId == f->browser->MainFrameId() ? 1 : 0;)
}
// A frame that no longer exists gives 0, and so does a frame without a name.
int __stdcall elibGetName(uint32_t frame, char* buffer, int size) {
    GUARDED(0, auto f = FrameRef(frame); FrameInfo info;
            return f && f->browser->FindFrame(f->frameId, info) ? CopyText(lv::Utf8ToSystem(info.name), buffer, size) : 0;)
}
int __stdcall elibGetURL(uint32_t frame, char* buffer, int size) {
    GUARDED(0, auto f = FrameRef(frame); FrameInfo info;
            return f && f->browser->FindFrame(f->frameId, info) ? CopyText(lv::Utf8ToSystem(info.url), buffer, size) : 0;)
}
// The result comes back as a new text reference: read it with elibGetString and give it back with
// elibFreeString. The output is set to 0 before anything can fail, so it never holds a stale
// value. With a null text the script still runs and the function reports only whether a result
// came back.
int __stdcall elibExecuteJavaScriptEx(uint32_t frame, const char* code, uint32_t* text) {
    GUARDED(0, {
        if (text) *text = 0;
        auto f = FrameRef(frame);
        std::string result;
        if (!f || !EvaluateText(f->browser, f->frameId, Utf8(code), result)) return 0;
        if (text) *text = NewReference(std::make_shared<TextValue>(lv::Utf8ToSystem(result)));
        return 1;
    })
}

// ---- request ----

int __stdcall elibGetRequestURL(uint32_t request, char* buffer, int size) {
    // The lock is held while the text is copied, so a setter on another thread can't change the
    // string halfway through. The method and referrer getters do the same.
    GUARDED(0, auto r = RequestRef(request); if (!r) return 0; std::lock_guard<std::mutex> g(r->lock); return CopyText(r->url, buffer, size);)
}
int __stdcall elibGetRequestMethod(uint32_t request, char* buffer, int size) {
    GUARDED(0, auto r = RequestRef(request); if (!r) return 0; std::lock_guard<std::mutex> g(r->lock); return CopyText(r->method, buffer, size);)
}
int __stdcall elibGetRequestRefererUrl(uint32_t request, char* buffer, int size) {
    GUARDED(0, auto r = RequestRef(request); if (!r) return 0; std::lock_guard<std::mutex> g(r->lock); return CopyText(r->referrer, buffer, size);)
}
int __stdcall elibGetRequestResourceType(uint32_t request) {
    GUARDED(0, auto r = RequestRef(request); return r ? r->resourceType : 0;)
}
// Header names are compared byte for byte, so "Accept" and "accept" are different entries. A
// missing header is copied as an empty text, which gives 0, the same as an unknown request.
int __stdcall elibGetRequestHeader(uint32_t request, const char* name, char* buffer, int size) {
    GUARDED(0, {
        auto r = RequestRef(request);
        if (!r) return 0;
        std::lock_guard<std::mutex> g(r->lock);
        auto it = r->headers.find(Text(name));
        return it == r->headers.end() ? CopyText("", buffer, size) : CopyText(it->second, buffer, size);
    })
}
// Adds the header or replaces the value already stored under exactly this name. A null value
// stores an empty text and does not remove the entry.
void __stdcall elibSetRequestHeader(uint32_t request, const char* name, const char* value) {
    GUARDED(, if (auto r = RequestRef(request)) { std::lock_guard<std::mutex> g(r->lock); r->headers[Text(name)] = Text(value); })
}
// The body is raw bytes: no terminator is added and zero bytes are kept. The result is the full
// length, whatever was copied: with a body of 10 bytes and a size of 4, 4 bytes are written and 10
// is returned. Pass a null buffer to learn the length first.
int __stdcall elibGetRequestPostData(uint32_t request, void* buffer, int size) {
    GUARDED(0, {
        auto r = RequestRef(request);
        if (!r) return 0;
        std::lock_guard<std::mutex> g(r->lock);
        if (buffer && size > 0) memcpy(buffer, r->postData.data(), std::min<size_t>(size, r->postData.size()));
        return static_cast<int>(r->postData.size());
    })
}
// The caller owns the new reference and gives it back with elibRelease. The request starts with
// the method GET and empty texts.
uint32_t __stdcall elibCreateRequest() { GUARDED(0, return NewReference(std::make_shared<Request>());) }
void __stdcall elibSetRequestReferer(uint32_t request, const char* referrer) {
    GUARDED(, if (auto r = RequestRef(request)) { std::lock_guard<std::mutex> g(r->lock); r->referrer = Text(referrer); })
}
void __stdcall elibSetRequestAddress(uint32_t request, const char* url, const char* method) {
    GUARDED(, if (auto r = RequestRef(request)) {
        std::lock_guard<std::mutex> g(r->lock);
        r->url = Text(url);
        // A null or empty method means GET, so the stored method is never empty.
        r->method = method && *method ? method : "GET";
    })
}
// Copies the bytes, so the caller may free its buffer afterwards. Null bytes or a size of 0 or
// less empties the body.
void __stdcall elibSetRequestPostData(uint32_t request, const void* bytes, int size) {
    GUARDED(, if (auto r = RequestRef(request)) {
        std::lock_guard<std::mutex> g(r->lock);
        r->postData.assign(static_cast<const char*>(bytes ? bytes : ""), bytes && size > 0 ? size : 0);
    })
}

// ---- script context ----

int __stdcall elibExecuteJavaScriptEx2(uint32_t context, const char* code, int kind, uint32_t* value) {
    GUARDED(0, {
        if (value) *value = 0;
        auto c = LookUpAs<ScriptContext>(context);
        if (!c) return 0;
        bool ok = false;
        Json result = c->browser->CallPage(
            "Runtime.evaluate", {{"expression", Utf8(code)}, {"returnByValue", true}, {"contextId", c->contextId}}, &ok);
        if (!ok || !At(result, {"exceptionDetails"}).is_null() || TextOf(At(result, {"result", "type"})) == "undefined")
            return 0;
        const Json& v = At(result, {"result", "value"});
        if (kind == 0) {
            // true becomes 1 and false 0. The output is unsigned, so a script result of -1 arrives
            // as 0xFFFFFFFF and the caller has to read it as signed.
            if (value) *value = static_cast<uint32_t>(v.is_boolean() ? FlagOf(v) : IntegerOf(v));
        } else {
            // Values that are neither string nor number give an empty text, but the caller still
            // receives a reference and must free it.
            std::string text = v.is_string() ? TextOf(v) : v.is_number() ? std::to_string(NumberOf(v)) : "";
            if (value) *value = NewReference(std::make_shared<TextValue>(lv::Utf8ToSystem(text)));
        }
        return 1;
    })
}
// The text was converted to the system code page when the TextValue was made, so it can be copied
// as it stands. Asking for the size first does not use it up; the reference stays valid until it
// is freed.
int __stdcall elibGetString(uint32_t text, char* buffer, int size) {
    GUARDED(0, auto t = LookUpAs<TextValue>(text); return t ? CopyText(t->text, buffer, size) : 0;)
}
// The class is checked before the release, so a browser or menu reference passed by mistake keeps
// its hold.
void __stdcall elibFreeString(uint32_t text) { GUARDED(, if (LookUpAs<TextValue>(text)) ReleaseReference(text);) }

// ---- context-menu parameters ----

int __stdcall elibMmpGetXCoord(uint32_t params) { GUARDED(0, auto p = Params(params); return p ? p->x : 0;) }
int __stdcall elibMmpGetYCoord(uint32_t params) { GUARDED(0, auto p = Params(params); return p ? p->y : 0;) }
int __stdcall elibMmpGetTypeFlags(uint32_t params) { GUARDED(0, auto p = Params(params); return p ? p->typeFlags : 0;) }
int __stdcall elibMmpGetLinkUrl(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::linkUrl, b, s);) }
int __stdcall elibMmpGetSelectionText(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::selectionText, b, s);) }
int __stdcall elibMmpGetUnfilteredLinkUrl(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::unfilteredLinkUrl, b, s);) }
int __stdcall elibMmpGetSourceUrl(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::sourceUrl, b, s);) }
int __stdcall elibMmpGetPageUrl(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::pageUrl, b, s);) }
int __stdcall elibMmpGetFrameUrl(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::frameUrl, b, s);) }
int __stdcall elibMmpGetFrameCharset(uint32_t p, char* b, int s) { GUARDED(0, return ParamText(p, &MenuParams::frameCharset, b, s);) }

// ---- menu model ----

int __stdcall elibMmClear(uint32_t menu) {
    // Items own their submenus by shared_ptr, so a submenu the caller still has a reference to
    // outlives the clearing.
    GUARDED(0, auto m = Menu(menu); if (!m) return 0; std::lock_guard<std::mutex> g(m->lock); m->items.clear(); return 1;)
}
int __stdcall elibMmGetCount(uint32_t menu) {
    GUARDED(0, auto m = Menu(menu); if (!m) return 0; std::lock_guard<std::mutex> g(m->lock); return static_cast<int>(m->items.size());)
}
// The item types set by these functions are 1 for a plain item, 2 for a check item, 3 for a radio
// item, 4 for a separator and 5 for a submenu. A separator keeps command id 0 and an empty label.
int __stdcall elibMmAddSeparator(uint32_t menu) { GUARDED(0, MenuModel::Item i; i.type = 4; return AddMenuItem(menu, i);) }
int __stdcall elibMmAddItem(uint32_t menu, int id, const char* label) {
    GUARDED(0, MenuModel::Item i; i.type = 1; i.commandId = id; i.label = Text(label); return AddMenuItem(menu, i);)
}
int __stdcall elibMmAddCheckItem(uint32_t menu, int id, const char* label) {
    GUARDED(0, MenuModel::Item i; i.type = 2; i.commandId = id; i.label = Text(label); return AddMenuItem(menu, i);)
}
// Only a radio item is given a group when it is added; the others start with -1.
int __stdcall elibMmAddRadioItem(uint32_t menu, int id, const char* label, int group) {
    GUARDED(0, MenuModel::Item i; i.type = 3; i.commandId = id; i.label = Text(label); i.group = group; return AddMenuItem(menu, i);)
}
void __stdcall elibMmAddSubMenu(uint32_t menu, int id, const char* label, lvb_object* subMenu) {
    GUARDED(, {
        std::shared_ptr<MenuModel> sub;
        if (Menu(menu)) {
            // The parent's item and the caller's wrapper share this one model. Items added later
            // through the wrapper therefore appear in the parent menu, and releasing the wrapper's
            // reference does not take the submenu away from it.
            sub = std::make_shared<MenuModel>();
            MenuModel::Item i;
            i.type = 5;
            i.commandId = id;
            i.label = Text(label);
            i.subMenu = sub;
            AddMenuItem(menu, i);
        }
        HandOut(subMenu, sub);
    })
}
// Later items move down by one: after removing index 1 of 3 items, the former item 2 is at index
// 1. To remove several items, go from the highest index to the lowest.
int __stdcall elibMmRemove(uint32_t menu, int index) {
    GUARDED(0, {
        auto m = Menu(menu);
        if (!m) return 0;
        std::lock_guard<std::mutex> g(m->lock);
        if (index < 0 || index >= static_cast<int>(m->items.size())) return 0;
        m->items.erase(m->items.begin() + index);
        return 1;
    })
}
// The label is copied while the menu is locked. An empty label gives 0, as does a bad index.
int __stdcall elibMmGetLable(uint32_t menu, int index, char* buffer, int size) {
    GUARDED(0, return MenuItem(menu, index, [&](MenuModel::Item& i) { return CopyText(i.label, buffer, size); });)
}
int __stdcall elibMmSetLable(uint32_t menu, int index, const char* label) {
    GUARDED(0, return MenuItem(menu, index, [&](MenuModel::Item& i) { i.label = Text(label); return 1; });)
}
int __stdcall elibMmGetType(uint32_t menu, int index) { GUARDED(0, return MenuItem(menu, index, [](MenuModel::Item& i) { return i.type; });) }
int __stdcall elibMmGetGroup(uint32_t menu, int index) { GUARDED(-1, return MenuItem(menu, index, [](MenuModel::Item& i) { return i.group; });) }
int __stdcall elibMmSetGroup(uint32_t menu, int index, int group) {
    GUARDED(0, return MenuItem(menu, index, [&](MenuModel::Item& i) { i.group = group; return 1; });)
}
// The result of MenuItem is not needed: for a bad index, or an item without a submenu, sub stays
// null and the wrapper gets reference 0. The menu's lock is already released when HandOut runs.
void __stdcall elibMmGetSubMenu(uint32_t menu, int index, lvb_object* subMenu) {
    GUARDED(, {
        std::shared_ptr<MenuModel> sub;
        MenuItem(menu, index, [&](MenuModel::Item& i) { sub = i.subMenu; return 1; });
        HandOut(subMenu, sub);
    })
}
int __stdcall elibMmIsVisable(uint32_t menu, int index) { GUARDED(0, return MenuItem(menu, index, [](MenuModel::Item& i) { return i.visible ? 1 : 0; });) }
// Any nonzero v counts as true, and the getter then reports it as 1.
int __stdcall elibMmSetVisable(uint32_t menu, int index, int v) {
    GUARDED(0, return MenuItem(menu, index, [&](MenuModel::Item& i) { i.visible = v != 0; return 1; });)
}
int __stdcall elibMmIsEnable(uint32_t menu, int index) { GUARDED(0, return MenuItem(menu, index, [](MenuModel::Item& i) { return i.enabled ? 1 : 0; });) }
int __stdcall elibMmSetEnable(uint32_t menu, int index, int v) {
    GUARDED(0, return MenuItem(menu, index, [&](MenuModel::Item& i) { i.enabled = v != 0; return 1; });)
}
int __stdcall elibMmIsChecked(uint32_t menu, int index) { GUARDED(0, return MenuItem(menu, index, [](MenuModel::Item& i) { return i.checked ? 1 : 0; });) }
// Changes this item only. Checking a radio item does not uncheck the others of its group; the
// caller has to do that.
int __stdcall elibMmSetCheck(uint32_t menu, int index, int v) {
    GUARDED(0, return MenuItem(menu, index, [&](MenuModel::Item& i) { i.checked = v != 0; return 1; });)
}

// ---- callbacks ----

void __stdcall elibAuthCallbackContinue(uint32_t callback, const char* user, const char* password) {
    GUARDED(, {
        auto c = LookUpAs<AuthCallback>(callback);
        auto b = c ? c->browser.lock() : nullptr;
        if (!c || c->answered || !b) return;
        c->answered = true;
        Json response = {{"response", "ProvideCredentials"}, {"username", Utf8(user)}, {"password", Utf8(password)}};
        b->SendToPage("Fetch.continueWithAuth", {{"requestId", c->requestId}, {"authChallengeResponse", std::move(response)}});
    })
}
// Sends CancelAuth under the same rules as elibAuthCallbackContinue, so the paused request goes on
// without credentials instead of waiting for an answer.
void __stdcall elibAuthCallbackCancel(uint32_t callback) {
    GUARDED(, {
        auto c = LookUpAs<AuthCallback>(callback);
        auto b = c ? c->browser.lock() : nullptr;
        if (!c || c->answered || !b) return;
        c->answered = true;
        Json response = {{"response", "CancelAuth"}};
        b->SendToPage("Fetch.continueWithAuth", {{"requestId", c->requestId}, {"authChallengeResponse", std::move(response)}});
    })
}
// Only records the choice in the callback object; nothing is sent to the page from here. fileList
// is kept as the plain number the caller passed.
void __stdcall elibFileDialogCallbackContinue(uint32_t callback, int selectedFilter, int fileList) {
    GUARDED(, if (auto c = LookUpAs<FileDialogCallback>(callback)) {
        c->answered = true;
        c->selectedFilter = selectedFilter;
        c->fileList = fileList;
    })
}
// Marks the callback as answered without touching the filter or the file list, which stay 0 if no
// choice was recorded before.
void __stdcall elibFileDialogCallbackCancel(uint32_t callback) {
    GUARDED(, if (auto c = LookUpAs<FileDialogCallback>(callback)) c->answered = true;)
}

}  // extern "C"

// Every function the header lists is defined in the bridge: a missing one fails the link.
#define LVB_ADDRESS_OF(result, name, parameters) reinterpret_cast<const void*>(&name),
// The header's list macro applies LVB_ADDRESS_OF to each function, giving one address per entry. A
// const at namespace scope is private to its source file by default; extern gives the table
// external linkage.
extern const void* const kBridgeExports[] = {LVB_BRIDGE_FUNCTIONS(LVB_ADDRESS_OF)};
#undef LVB_ADDRESS_OF
