/*
 * Loads the browser runtime at most once and wraps the engine's reference-counted objects in C++
 * classes. Each wrapper holds a type and an engine reference; its methods pass that reference to
 * the matching bridge function. A reference of 0 means null: methods then answer false, 0 or empty
 * text, or do nothing, so callers may chain calls without testing first. InitBrowserRuntime has to
 * come before web use, because it loads the bridge and registers the wrapper types. Wrappers give
 * back what they hold when destroyed, and moving one hands its reference on.
 */
#include "web/BrowserObjects.h"

#include <cstring>
#include <memory>
#include <utility>

#include "base/Log.h"
#include "base/RunDirectory.h"
#include "web/BridgeFunctions.h"

namespace lv {

namespace {

// The runtime is opened once, whether that works or not: no later call tries again.
bool g_runtimeLoadTried = false;
// Stays false both when OpenInstaller fails and when Installer32.dll is missing and the load is
// skipped.
bool g_runtimeLoaded = false;

// Wrappers keep the address of one of these constants, not a copy, so they must live as long as
// the program. The class number goes with registration, AddRef and release, and has to match the
// kind of object behind the reference.
constexpr WrapperType kCommandLineType{LVB_CLASS_COMMAND_LINE};
constexpr WrapperType kBrowserType{LVB_CLASS_BROWSER};
constexpr WrapperType kFrameType{LVB_CLASS_FRAME};
constexpr WrapperType kRequestType{LVB_CLASS_REQUEST};
constexpr WrapperType kScriptContextType{LVB_CLASS_SCRIPT_CONTEXT};
constexpr WrapperType kMenuParamsType{LVB_CLASS_MENU_PARAMS};
constexpr WrapperType kMenuModelType{LVB_CLASS_MENU_MODEL};
constexpr WrapperType kAuthCallbackType{LVB_CLASS_AUTH_CALLBACK};
constexpr WrapperType kFileDialogCallbackType{LVB_CLASS_FILE_DIALOG_CALLBACK};

// The flag is set before the attempt, so a failure counts as tried too. RunDirectory is joined
// with a backslash: a run directory of C:\App gives C:\App\Cef3-Library.
void OpenBrowserRuntime() {
    g_runtimeLoadTried = true;
    std::string folder = RunDirectory() + "\\Cef3-Library";
    g_runtimeLoaded = bridge::OpenInstaller(folder.c_str(), "libtransfer.dll");
    if (!g_runtimeLoaded)
        LV_LOG_ERROR("browser runtime not loaded: OpenInstaller found no libtransfer.dll in %s", folder.c_str());
}

// Texts come in two calls: the size first, then the text; an empty one takes one call.
template <typename Call>
std::string FetchText(Call call) {
    // Called with no buffer, the engine answers with the size needed; zero or a negative number
    // becomes an empty string. The second call gets that size as its limit, so a text that grows
    // in between cannot overrun the buffer.
    int size = call(nullptr, 0);
    if (size <= 0) return {};
    std::string text(static_cast<size_t>(size), '\0');
    call(text.data(), size);
    // Cuts the string at its first null character. If the size is 6 for "hello" and its
    // terminator, the result has length 5; if the engine counts only 5, the string's own
    // terminator stops strlen at the same place. Data that may contain null bytes must therefore
    // not come through here.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

// The engine is given a pointer to the wrapper itself as an lvb_object. A further data member or a
// virtual function in EngineWrapper would change the layout, and this check stops the build when
// the size no longer agrees.
static_assert(sizeof(CommandLineObject) == sizeof(lvb_object), "wrappers share the engine's object layout");

bool BrowserRuntimeLoaded() { return g_runtimeLoaded; }

// Asks for the module itself instead of reading g_runtimeLoaded, so the answer rests on whether
// libtransfer.dll is there, not on what OpenInstaller returned.
bool BrowserBridgePresent() {
    return FindEngineModule(bridge::kBridge) != nullptr;
}

void InitBrowserRuntime() {
    // A run directory without the browser runtime still starts: the failed load is
    // logged, never shown to the user, and no engine call is made at all (a web
    // wallpaper asked for later leaves its surface empty and logs why).
    if (FindEngineModule(bridge::kInstaller)) {
        OpenBrowserRuntime();
    } else {
        // Counts as tried although nothing was attempted: otherwise the first EngineWrapper
        // constructed would call OpenInstaller in a DLL that was not found.
        g_runtimeLoadTried = true;
        LV_LOG_WARN("browser runtime not loaded: no %s in the run directory", bridge::kInstaller);
    }
    // The constructors below call elibNewClass, which lives in the bridge DLL, so without that DLL
    // they must not run.
    if (!BrowserBridgePresent()) return;
    // Each construction registers its type, so all nine are known before any event;
    // they are destroyed in the same order (their references are 0: no release).
    auto commandLine = std::make_unique<CommandLineObject>();
    auto browser = std::make_unique<BrowserObject>();
    auto frame = std::make_unique<FrameObject>();
    auto request = std::make_unique<RequestObject>();
    auto scriptContext = std::make_unique<ScriptContextObject>();
    auto menuParams = std::make_unique<MenuParamsObject>();
    auto menuModel = std::make_unique<MenuModelObject>();
    auto authCallback = std::make_unique<AuthCallbackObject>();
    auto fileDialogCallback = std::make_unique<FileDialogCallbackObject>();
    // The resets are written out because local variables are destroyed in reverse order of
    // declaration; left to themselves, the nine objects would go last to first.
    commandLine.reset();
    browser.reset();
    frame.reset();
    request.reset();
    scriptContext.reset();
    menuParams.reset();
    menuModel.reset();
    authCallback.reset();
    fileDialogCallback.reset();
}

// A new wrapper starts as null and is announced to the engine under its class number. elibNewClass
// needs the bridge DLL, so a wrapper made before InitBrowserRuntime triggers the load first. After
// one attempt the constructor does not try again, whatever the outcome.
EngineWrapper::EngineWrapper(const WrapperType& type) : type_(&type), reference_(0) {
    if (!g_runtimeLoadTried) OpenBrowserRuntime();
    bridge::elibNewClass(raw(), type.classNumber);
}

// The source is left at 0, so only one of the two destructors releases the reference. The new
// wrapper takes over the type and makes no elibNewClass call of its own.
EngineWrapper::EngineWrapper(EngineWrapper&& other) noexcept
    : type_(other.type_), reference_(std::exchange(other.reference_, 0)) {}

// The reference held so far is released before the new one is taken, with the old type still in
// place, since the release needs the old class number. Without the self-test, assigning a wrapper
// to itself would release its reference and leave it null.
EngineWrapper& EngineWrapper::operator=(EngineWrapper&& other) noexcept {
    if (this != &other) {
        ReleaseHeld();
        type_ = other.type_;
        reference_ = std::exchange(other.reference_, 0);
    }
    return *this;
}

EngineWrapper::~EngineWrapper() { ReleaseHeld(); }

// The exchange sets reference_ to 0 as the old value is handed over, so a second call does
// nothing. The destructor, move assignment and RequestObject::Create all rely on this.
void EngineWrapper::ReleaseHeld() {
    if (reference_ != 0) bridge::elibRelease(std::exchange(reference_, 0), classNumber());
}

// Raises the engine's count without making a second wrapper. The destructor gives back one
// reference, however many were added here, so an added one has to be matched by another release.
void EngineWrapper::AddRef() {
    if (reference_ != 0) bridge::elibAddRef(reference_, classNumber());
}

// ---- command line ----

CommandLineObject::CommandLineObject() : EngineWrapper(kCommandLineType) {}
// Null and empty text look alike to the caller: both give "". The same holds for the other text
// getters here, so use IsNull to tell them apart.
std::string CommandLineObject::GetCmdString() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetCmdString(reference(), b, s); });
}
bool CommandLineObject::HasCmdSwitchs() { return !IsNull() && bridge::elibHasCmdSwitchs(reference()) != 0; }
bool CommandLineObject::HasCmdSwitch(const std::string& name) {
    return !IsNull() && bridge::elibHasCmdSwitch(reference(), name.c_str()) != 0;
}
// The lambda runs up to twice, once for the size and once for the text, so name is captured by
// reference and has to stay unchanged until FetchText returns.
std::string CommandLineObject::GetCmdSwitchValue(const std::string& name) {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetCmdSwitchValue(reference(), name.c_str(), b, s); });
}
void CommandLineObject::AddCmdAppendSwitch(const std::string& name) {
    if (!IsNull()) bridge::elibAddCmdAppendSwitch(reference(), name.c_str());
}
void CommandLineObject::AddCmdAppendSwitchWithValue(const std::string& name, const std::string& value) {
    if (!IsNull()) bridge::elibAddCmdAppendSwitchWithValue(reference(), name.c_str(), value.c_str());
}

// ---- browser ----

BrowserObject::BrowserObject() : EngineWrapper(kBrowserType) {}
// The null test comes first and && stops there, so no engine call is made with reference 0. A
// false answer therefore means either "no" or "no browser".
bool BrowserObject::CanGoBack() { return !IsNull() && bridge::elibCanGoBack(reference()) != 0; }
void BrowserObject::GoBack() { if (!IsNull()) bridge::elibGoBack(reference()); }
bool BrowserObject::CanGoForward() { return !IsNull() && bridge::elibCanGoForward(reference()) != 0; }
void BrowserObject::GoForward() { if (!IsNull()) bridge::elibGoForward(reference()); }
bool BrowserObject::IsLoading() { return !IsNull() && bridge::elibIsLoading(reference()) != 0; }
void BrowserObject::Reload() { if (!IsNull()) bridge::elibReload(reference()); }
void BrowserObject::ReloadIgnoreCache() { if (!IsNull()) bridge::elibReloadIgnoreCache(reference()); }
void BrowserObject::StopLoad() { if (!IsNull()) bridge::elibStopLoad(reference()); }
bool BrowserObject::HasDocument() { return !IsNull() && bridge::elibHasDocument(reference()) != 0; }
// The engine fills the new wrapper through raw(), and the caller becomes the owner of that
// reference. On a null browser the frame comes back null, so GetMainFrame().LoadURL(...) does
// nothing instead of failing.
FrameObject BrowserObject::GetMainFrame() {
    FrameObject frame;
    if (!IsNull()) bridge::elibGetMainFrame(reference(), frame.raw());
    return frame;
}
// A name the engine does not know is not reported separately; test the returned frame with IsNull
// before relying on it.
FrameObject BrowserObject::GetFrame(const std::string& name) {
    FrameObject frame;
    if (!IsNull()) bridge::elibGetFrame(reference(), name.c_str(), frame.raw());
    return frame;
}
FrameObject BrowserObject::GetFrameIndex(int index) {
    FrameObject frame;
    if (!IsNull()) bridge::elibGetFrameIndex(reference(), index, frame.raw());
    return frame;
}
int BrowserObject::GetFrameCount() { return IsNull() ? 0 : bridge::elibGetFrameCount(reference()); }
void BrowserObject::CloseBrowser(bool force) { if (!IsNull()) bridge::elibCloseBrowser(reference(), force ? 1 : 0); }
// Null stands for a null browser too, and callers such as OnClose in BrowserEvents.cpp test the
// window before using it.
HWND BrowserObject::GetWindowHandle() {
    return IsNull() ? nullptr : static_cast<HWND>(bridge::elibGetWindowHandle(reference()));
}
double BrowserObject::GetZoomLevel() { return IsNull() ? 0.0 : bridge::elibGetZoomLevel(reference()); }
// The level is narrowed to float on the way in while GetZoomLevel returns a double, so 0.1 reaches
// the engine as about 0.100000001. Compare levels with a tolerance, not for equality.
void BrowserObject::SetZoomLevel(float level) { if (!IsNull()) bridge::elibSetZoomLevel(reference(), level); }
bool BrowserObject::Print() { return !IsNull() && bridge::elibPrint(reference()) != 0; }
void BrowserObject::MoveTo(int x, int y) { if (!IsNull()) bridge::elibMoveTo(reference(), x, y); }
void BrowserObject::LeftClick(int x, int y) { if (!IsNull()) bridge::elibLeftClick(reference(), x, y); }
void BrowserObject::RightClick(int x, int y) { if (!IsNull()) bridge::elibRightClick(reference(), x, y); }
void BrowserObject::LeftDown(int x, int y) { if (!IsNull()) bridge::elibLeftDown(reference(), x, y); }
void BrowserObject::LeftUp(int x, int y) { if (!IsNull()) bridge::elibLeftUp(reference(), x, y); }
void BrowserObject::RightDown(int x, int y) { if (!IsNull()) bridge::elibRightDown(reference(), x, y); }
void BrowserObject::RightUp(int x, int y) { if (!IsNull()) bridge::elibRightUp(reference(), x, y); }
void BrowserObject::MouseWheel(int x, int y, int delta) { if (!IsNull()) bridge::elibMouseWheel(reference(), x, y, delta); }
void BrowserObject::KeyboardEvent(int kind, int code, int modifiers) {
    if (!IsNull()) bridge::elibKeyboardEvent(reference(), kind, code, modifiers);
}
bool BrowserObject::OpenDevTools() { return !IsNull() && bridge::elibOpenDevTools(reference()) != 0; }
void BrowserObject::CloseDevTools() { if (!IsNull()) bridge::elibCloseDevTools(reference()); }
bool BrowserObject::GetFocus() { return !IsNull() && bridge::elibGetFocus(reference()) != 0; }
void BrowserObject::FindText(const std::string& text, bool forward, bool matchCase, bool findNext) {
    if (!IsNull()) bridge::elibFindText(reference(), text.c_str(), forward, matchCase, findNext);
}
void BrowserObject::StopFinding(bool clearSelection) { if (!IsNull()) bridge::elibStopFinding(reference(), clearSelection); }
void BrowserObject::ChangeProxy(const std::string& proxy) { if (!IsNull()) bridge::elibChangeProxy(reference(), proxy.c_str()); }

// ---- frame ----

FrameObject::FrameObject() : EngineWrapper(kFrameType) {}
void FrameObject::ExecuteCmd(const std::string& command) { if (!IsNull()) bridge::elibExecuteCmd(reference(), command.c_str()); }
void FrameObject::ViewSource() { if (!IsNull()) bridge::elibViewSource(reference()); }
std::string FrameObject::GetSource() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetSource(reference(), b, s); });
}
std::string FrameObject::GetText() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetText(reference(), b, s); });
}
// The engine gets the request's reference number, not the wrapper. Only the frame is tested for
// null here, so the request needs a reference first, for instance from a successful Create.
void FrameObject::LoadRequest(RequestObject& request) {
    if (!IsNull()) bridge::elibLoadRequest(reference(), request.reference());
}
void FrameObject::LoadURL(const std::string& url) { if (!IsNull()) bridge::elibLoadURL(reference(), url.c_str()); }
// Both texts go over as C strings, so html ends at its first null character.
void FrameObject::LoadString(const std::string& html, const std::string& url) {
    if (!IsNull()) bridge::elibLoadString(reference(), html.c_str(), url.c_str());
}
void FrameObject::ExecuteJavaScript(const std::string& code, const std::string& url, int line) {
    if (!IsNull()) bridge::elibExecuteJavaScript(reference(), code.c_str(), url.c_str(), line);
}
bool FrameObject::IsMain() { return !IsNull() && bridge::elibIsMain(reference()) != 0; }
std::string FrameObject::GetName() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetName(reference(), b, s); });
}
std::string FrameObject::GetURL() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetURL(reference(), b, s); });
}
// result is cleared before anything else, so a false return always leaves it empty and never holds
// the text of an earlier call.
bool FrameObject::ExecuteJavaScriptEx(const std::string& code, std::string& result) {
    result.clear();
    if (IsNull()) return false;
    uint32_t text = 0;
    if (!bridge::elibExecuteJavaScriptEx(reference(), code.c_str(), &text)) return false;
    // text is a handle to a string kept by the engine, not the characters. The copy has to be
    // finished before elibFreeString, and the handle is freed only on this path, where the call
    // succeeded.
    result = FetchText([&](char* b, int s) { return bridge::elibGetString(text, b, s); });
    bridge::elibFreeString(text);
    return true;
}

// ---- request ----

RequestObject::RequestObject() : EngineWrapper(kRequestType) {}
std::string RequestObject::GetRequestURL() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetRequestURL(reference(), b, s); });
}
std::string RequestObject::GetRequestMethod() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetRequestMethod(reference(), b, s); });
}
std::string RequestObject::GetRequestRefererUrl() {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetRequestRefererUrl(reference(), b, s); });
}
int RequestObject::GetRequestResourceType() { return IsNull() ? 0 : bridge::elibGetRequestResourceType(reference()); }
std::string RequestObject::GetRequestHeader(const std::string& name) {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibGetRequestHeader(reference(), name.c_str(), b, s); });
}
void RequestObject::SetRequestHeader(const std::string& name, const std::string& value) {
    if (!IsNull()) bridge::elibSetRequestHeader(reference(), name.c_str(), value.c_str());
}
// Post data may contain null bytes, so this does not use FetchText, which would cut the body at
// the first one. The length comes from the engine's counts instead.
std::string RequestObject::GetRequestPostData() {
    if (IsNull()) return {};
    int size = bridge::elibGetRequestPostData(reference(), nullptr, 0);
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    int copied = bridge::elibGetRequestPostData(reference(), bytes.data(), size);
    // The second call's count is used only when it lies between 0 and size. With a size of 10, a
    // count of 7 gives 7 bytes, while 0, a negative number or 12 leaves all 10.
    bytes.resize(static_cast<size_t>(copied > 0 && copied < size ? copied : size));
    return bytes;
}
// A reference already held is released first; overwriting it would leak it. raw()->reference is
// the same storage as reference_, so IsNull sees the new value at once, and a 0 from the engine
// makes this return false.
bool RequestObject::Create() {
    ReleaseHeld();
    raw()->reference = bridge::elibCreateRequest();
    return !IsNull();
}
void RequestObject::SetRequestReferer(const std::string& referrer) {
    if (!IsNull()) bridge::elibSetRequestReferer(reference(), referrer.c_str());
}
void RequestObject::SetRequestAddress(const std::string& url, const std::string& method) {
    if (!IsNull()) bridge::elibSetRequestAddress(reference(), url.c_str(), method.c_str());
}
// The length is passed along with the pointer, so null bytes in the body are kept, unlike in the
// setters that take C strings. The size has to fit in an int.
void RequestObject::SetRequestPostData(const std::string& bytes) {
    if (!IsNull()) bridge::elibSetRequestPostData(reference(), bytes.data(), static_cast<int>(bytes.size()));
}

// ---- script context ----

ScriptContextObject::ScriptContextObject() : EngineWrapper(kScriptContextType) {}
// kind selects how the engine's 32-bit answer is read: for 0 it is the number itself, so
// 0xFFFFFFFF becomes -1; for 1 it is a string handle, which is copied and then freed. Any other
// kind returns true with neither output written. On false both outputs keep their old values, so
// callers should set them beforehand.
bool ScriptContextObject::ExecuteJavaScriptEx2(const std::string& code, int kind, int& number, std::string& text) {
    if (IsNull()) return false;
    uint32_t value = 0;
    if (!bridge::elibExecuteJavaScriptEx2(reference(), code.c_str(), kind, &value)) return false;
    if (kind == 0) {
        number = static_cast<int>(value);
    } else if (kind == 1) {
        text = FetchText([&](char* b, int s) { return bridge::elibGetString(value, b, s); });
        bridge::elibFreeString(value);
    }
    return true;
}

// ---- context-menu parameters ----

MenuParamsObject::MenuParamsObject() : EngineWrapper(kMenuParamsType) {}
// 0 is also a valid coordinate, so a caller that must tell a null object from the left edge has to
// ask IsNull.
int MenuParamsObject::MmpGetXCoord() { return IsNull() ? 0 : bridge::elibMmpGetXCoord(reference()); }
int MenuParamsObject::MmpGetYCoord() { return IsNull() ? 0 : bridge::elibMmpGetYCoord(reference()); }
int MenuParamsObject::MmpGetTypeFlags() { return IsNull() ? 0 : bridge::elibMmpGetTypeFlags(reference()); }
// The method name is also the tail of the engine function's name: MmpGetLinkUrl calls
// bridge::elibMmpGetLinkUrl. Renaming one of these methods would therefore break its call.
#define LV_PARAMS_TEXT(name)                                                                       \
    std::string MenuParamsObject::name() {                                                         \
        if (IsNull()) return {};                                                                   \
        return FetchText([&](char* b, int s) { return bridge::elib##name(reference(), b, s); });   \
    }
LV_PARAMS_TEXT(MmpGetLinkUrl)
LV_PARAMS_TEXT(MmpGetSelectionText)
LV_PARAMS_TEXT(MmpGetUnfilteredLinkUrl)
LV_PARAMS_TEXT(MmpGetSourceUrl)
LV_PARAMS_TEXT(MmpGetPageUrl)
LV_PARAMS_TEXT(MmpGetFrameUrl)
LV_PARAMS_TEXT(MmpGetFrameCharset)
#undef LV_PARAMS_TEXT

// ---- menu model ----

MenuModelObject::MenuModelObject() : EngineWrapper(kMenuModelType) {}
bool MenuModelObject::MmClear() { return !IsNull() && bridge::elibMmClear(reference()) != 0; }
int MenuModelObject::MmGetCount() { return IsNull() ? 0 : bridge::elibMmGetCount(reference()); }
bool MenuModelObject::MmAddSeparator() { return !IsNull() && bridge::elibMmAddSeparator(reference()) != 0; }
// False covers both a null model and a refusal by the engine; the commandId is passed on as given,
// with no check for duplicates.
bool MenuModelObject::MmAddItem(int commandId, const std::string& label) {
    return !IsNull() && bridge::elibMmAddItem(reference(), commandId, label.c_str()) != 0;
}
bool MenuModelObject::MmAddCheckItem(int commandId, const std::string& label) {
    return !IsNull() && bridge::elibMmAddCheckItem(reference(), commandId, label.c_str()) != 0;
}
bool MenuModelObject::MmAddRadioItem(int commandId, const std::string& label, int groupId) {
    return !IsNull() && bridge::elibMmAddRadioItem(reference(), commandId, label.c_str(), groupId) != 0;
}
// Success shows only in the returned model, since the engine call's own result is not passed on.
// With a null parent the submenu is null too, and adding items to it returns false.
MenuModelObject MenuModelObject::MmAddSubMenu(int commandId, const std::string& label) {
    MenuModelObject sub;
    if (!IsNull()) bridge::elibMmAddSubMenu(reference(), commandId, label.c_str(), sub.raw());
    return sub;
}
bool MenuModelObject::MmRemove(int index) { return !IsNull() && bridge::elibMmRemove(reference(), index) != 0; }
// index goes to the engine without a range check. The spelling "Lable" in the bridge call is part
// of the name looked up in the DLL, as is "Visable" further down, so correcting it there would
// break the binding.
std::string MenuModelObject::MmGetLable(int index) {
    if (IsNull()) return {};
    return FetchText([&](char* b, int s) { return bridge::elibMmGetLable(reference(), index, b, s); });
}
bool MenuModelObject::MmSetLable(int index, const std::string& label) {
    return !IsNull() && bridge::elibMmSetLable(reference(), index, label.c_str()) != 0;
}
int MenuModelObject::MmGetType(int index) { return IsNull() ? 0 : bridge::elibMmGetType(reference(), index); }
int MenuModelObject::MmGetGroup(int index) { return IsNull() ? 0 : bridge::elibMmGetGroup(reference(), index); }
bool MenuModelObject::MmSetGroup(int index, int groupId) {
    return !IsNull() && bridge::elibMmSetGroup(reference(), index, groupId) != 0;
}
// Gives a null model when this one is null, so a walk through nested menus can stop at IsNull.
MenuModelObject MenuModelObject::MmGetSubMenu(int index) {
    MenuModelObject sub;
    if (!IsNull()) bridge::elibMmGetSubMenu(reference(), index, sub.raw());
    return sub;
}
// False does not prove the item is hidden: a null model gives the same answer. MmIsEnable and
// MmIsChecked behave alike.
bool MenuModelObject::MmIsVisable(int index) { return !IsNull() && bridge::elibMmIsVisable(reference(), index) != 0; }
bool MenuModelObject::MmSetVisable(int index, bool visible) {
    return !IsNull() && bridge::elibMmSetVisable(reference(), index, visible) != 0;
}
bool MenuModelObject::MmIsEnable(int index) { return !IsNull() && bridge::elibMmIsEnable(reference(), index) != 0; }
bool MenuModelObject::MmSetEnable(int index, bool enabled) {
    return !IsNull() && bridge::elibMmSetEnable(reference(), index, enabled) != 0;
}
bool MenuModelObject::MmIsChecked(int index) { return !IsNull() && bridge::elibMmIsChecked(reference(), index) != 0; }
bool MenuModelObject::MmSetCheck(int index, bool checked) {
    return !IsNull() && bridge::elibMmSetCheck(reference(), index, checked) != 0;
}

// ---- callbacks ----

AuthCallbackObject::AuthCallbackObject() : EngineWrapper(kAuthCallbackType) {}
// User and password are handed over as C strings during the call, and the wrapper keeps no copy.
// Its reference stays held afterwards until the wrapper is destroyed or assigned to.
void AuthCallbackObject::AuthCallbackContinue(const std::string& user, const std::string& password) {
    if (!IsNull()) bridge::elibAuthCallbackContinue(reference(), user.c_str(), password.c_str());
}
void AuthCallbackObject::AuthCallbackCancel() { if (!IsNull()) bridge::elibAuthCallbackCancel(reference()); }

FileDialogCallbackObject::FileDialogCallbackObject() : EngineWrapper(kFileDialogCallbackType) {}
// fileList is passed on as a plain int; nothing is read from it or freed here.
void FileDialogCallbackObject::FileDialogCallbackContinue(int selectedFilter, int fileList) {
    if (!IsNull()) bridge::elibFileDialogCallbackContinue(reference(), selectedFilter, fileList);
}
void FileDialogCallbackObject::FileDialogCallbackCancel() { if (!IsNull()) bridge::elibFileDialogCallbackCancel(reference()); }

}  // namespace lv
