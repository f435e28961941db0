#pragma once
// Wrappers of the browser engine's objects, one type per class of engine object. A
// wrapper owns one hold on its reference and gives it back when destroyed; an
// operation on a wrapper whose reference is 0 makes no engine call. Wrappers the
// engine passes into events have the same layout and stay the engine's.
#include <windows.h>

#include <cstdint>
#include <string>

#include "lumivane_browser.h"

namespace lv {

// Loads the browser runtime and registers the nine wrapper types with it, in the
// engine's order (32009 before 32008). Called once by the entry sequence.
void InitBrowserRuntime();
bool BrowserRuntimeLoaded();
// True when the bridge has been loaded (or can be found beside the program).
bool BrowserBridgePresent();

struct WrapperType {
    int classNumber;
};

class EngineWrapper {
public:
    EngineWrapper(const EngineWrapper&) = delete;
    EngineWrapper& operator=(const EngineWrapper&) = delete;
    EngineWrapper(EngineWrapper&& other) noexcept;
    EngineWrapper& operator=(EngineWrapper&& other) noexcept;
    ~EngineWrapper();

    uint32_t reference() const { return reference_; }
    int classNumber() const { return static_cast<const WrapperType*>(type_)->classNumber; }
    bool IsNull() const { return reference_ == 0; }
    void AddRef();
    // For engine functions that set the reference of the wrapper given to them.
    lvb_object* raw() { return reinterpret_cast<lvb_object*>(this); }

protected:
    explicit EngineWrapper(const WrapperType& type);
    void ReleaseHeld();

private:
    // Same layout as lvb_object: the engine copies the type word into its own wrappers.
    const void* type_;
    uint32_t reference_;
};

class RequestObject;
class FrameObject;
class MenuModelObject;

class CommandLineObject : public EngineWrapper {
public:
    CommandLineObject();
    std::string GetCmdString();
    bool HasCmdSwitchs();
    bool HasCmdSwitch(const std::string& name);
    std::string GetCmdSwitchValue(const std::string& name);
    void AddCmdAppendSwitch(const std::string& name);
    void AddCmdAppendSwitchWithValue(const std::string& name, const std::string& value);
};

class BrowserObject : public EngineWrapper {
public:
    BrowserObject();
    bool CanGoBack();
    void GoBack();
    bool CanGoForward();
    void GoForward();
    bool IsLoading();
    void Reload();
    void ReloadIgnoreCache();
    void StopLoad();
    bool HasDocument();
    FrameObject GetMainFrame();
    FrameObject GetFrame(const std::string& name);
    FrameObject GetFrameIndex(int index);
    int GetFrameCount();
    void CloseBrowser(bool force);
    HWND GetWindowHandle();
    double GetZoomLevel();
    void SetZoomLevel(float level);
    bool Print();
    void MoveTo(int x, int y);
    void LeftClick(int x, int y);
    void RightClick(int x, int y);
    void LeftDown(int x, int y);
    void LeftUp(int x, int y);
    void RightDown(int x, int y);
    void RightUp(int x, int y);
    void MouseWheel(int x, int y, int delta);
    void KeyboardEvent(int kind, int code, int modifiers);
    bool OpenDevTools();
    void CloseDevTools();
    bool GetFocus();
    void FindText(const std::string& text, bool forward, bool matchCase, bool findNext);
    void StopFinding(bool clearSelection);
    void ChangeProxy(const std::string& proxy);
};

class FrameObject : public EngineWrapper {
public:
    FrameObject();
    void ExecuteCmd(const std::string& command);
    void ViewSource();
    std::string GetSource();
    std::string GetText();
    void LoadRequest(RequestObject& request);
    void LoadURL(const std::string& url);
    void LoadString(const std::string& html, const std::string& url);
    void ExecuteJavaScript(const std::string& code, const std::string& url, int line);
    bool IsMain();
    std::string GetName();
    std::string GetURL();
    // Evaluates and waits; false when no value came back.
    bool ExecuteJavaScriptEx(const std::string& code, std::string& result);
};

class RequestObject : public EngineWrapper {
public:
    RequestObject();
    std::string GetRequestURL();
    std::string GetRequestMethod();
    std::string GetRequestRefererUrl();
    int GetRequestResourceType();
    std::string GetRequestHeader(const std::string& name);
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::string GetRequestPostData();
    // Gives back the held reference, then holds a new request; true when one is held.
    bool Create();
    void SetRequestReferer(const std::string& referrer);
    void SetRequestAddress(const std::string& url, const std::string& method);
    void SetRequestPostData(const std::string& bytes);
};

class ScriptContextObject : public EngineWrapper {
public:
    ScriptContextObject();
    // kind 0 stores the 32-bit result in number, kind 1 its text in text.
    bool ExecuteJavaScriptEx2(const std::string& code, int kind, int& number, std::string& text);
};

class MenuParamsObject : public EngineWrapper {
public:
    MenuParamsObject();
    int MmpGetXCoord();
    int MmpGetYCoord();
    int MmpGetTypeFlags();
    std::string MmpGetLinkUrl();
    std::string MmpGetSelectionText();
    std::string MmpGetUnfilteredLinkUrl();
    std::string MmpGetSourceUrl();
    std::string MmpGetPageUrl();
    std::string MmpGetFrameUrl();
    std::string MmpGetFrameCharset();
};

class MenuModelObject : public EngineWrapper {
public:
    MenuModelObject();
    bool MmClear();
    int MmGetCount();
    bool MmAddSeparator();
    bool MmAddItem(int commandId, const std::string& label);
    bool MmAddCheckItem(int commandId, const std::string& label);
    bool MmAddRadioItem(int commandId, const std::string& label, int groupId);
    MenuModelObject MmAddSubMenu(int commandId, const std::string& label);
    bool MmRemove(int index);
    std::string MmGetLable(int index);
    bool MmSetLable(int index, const std::string& label);
    int MmGetType(int index);
    int MmGetGroup(int index);
    bool MmSetGroup(int index, int groupId);
    MenuModelObject MmGetSubMenu(int index);
    bool MmIsVisable(int index);
    bool MmSetVisable(int index, bool visible);
    bool MmIsEnable(int index);
    bool MmSetEnable(int index, bool enabled);
    bool MmIsChecked(int index);
    bool MmSetCheck(int index, bool checked);
};

class AuthCallbackObject : public EngineWrapper {
public:
    AuthCallbackObject();
    void AuthCallbackContinue(const std::string& user, const std::string& password);
    void AuthCallbackCancel();
};

class FileDialogCallbackObject : public EngineWrapper {
public:
    FileDialogCallbackObject();
    void FileDialogCallbackContinue(int selectedFilter, int fileList);
    void FileDialogCallbackCancel();
};

}  // namespace lv
