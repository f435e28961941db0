#pragma once
// One Windows Script Control (JScript), called by member name, and URL encoding with it.
#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>
#include <vector>

namespace lv {

class ScriptObject {
public:
    // COM initialised, the control created from "ScriptControl", language "JScript".
    ScriptObject();
    // The control released, then COM uninitialised: once per construction.
    ~ScriptObject();
    // A copy holds its own reference to the same control (and its own COM init).
    ScriptObject(const ScriptObject& other);
    ScriptObject& operator=(const ScriptObject&) = delete;

    bool Available() const { return control_ != nullptr; }

    bool ExecuteStatement(const std::string& statement);
    std::string Eval(const std::string& expression);
    void Reset();
    std::string ErrorText();
    // A further reference to the control; the caller releases it.
    IDispatch* ComObject();
    // Calls the script's procedure with up to six text arguments; its result as text.
    template <typename... Texts>
    std::string Run(const std::string& procedure, const Texts&... arguments) {
        static_assert(sizeof...(Texts) <= 6, "the Script Control's Run takes up to six arguments");
        return RunProcedure(procedure, {std::string(arguments)...});
    }
    // 0 writes "JScript", 1 "vbs", other values write nothing; returns the value read back.
    std::string Language(int mode = 0);
    int Timeout(std::optional<int> milliseconds = {});
    int State(std::optional<int> state = {});
    bool AllowUI(std::optional<bool> allow = {});
    int SitehWnd(std::optional<HWND> window = {});
    void AddCode(const std::string& code);

private:
    std::string RunProcedure(const std::string& procedure, std::vector<std::string> procedureArguments);
    bool Invoke(const wchar_t* member, WORD flags, VARIANT* arguments, UINT count, VARIANT* result);
    bool PutProperty(const wchar_t* name, VARIANT value);
    bool GetProperty(const wchar_t* name, VARIANT* result);

    IDispatch* control_ = nullptr;
    bool comInitialized_ = false;
};

// ECMAScript's encodeURI (mode 1: encodeURIComponent; any other mode: encodeURI) of a
// text in the system code page, through the Script Control; where none can be
// created, the same result computed here.
std::string EncodeUri(const std::string& text, int mode);
// The same result without the Script Control; "" where ECMAScript throws URIError.
std::string EncodeUriNative(const std::string& text, int mode);

}  // namespace lv
