/*
 * Drives a Windows Script Control by late binding: a member name is looked up as a dispatch ID and
 * called through IDispatch. Calls into the control share the private Invoke, while ErrorText goes
 * one object further by itself. Texts cross as BSTRs, converted from and to the system code page.
 * A failed call yields false, 0 or an empty text, and an object without a control stays usable in
 * the same way. The URI encoding at the end tries the control first and falls back on a UTF-8
 * percent encoder written out here.
 */
#include "web/ScriptObject.h"

#include <oleauto.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "base/Text.h"

namespace lv {

namespace {

// An owned VARIANT.
struct Variant {
    // The destructor's VariantClear frees the BSTR or releases the object held here, so results
    // returned into v need no other cleanup. Copying is deleted because two holders of one BSTR
    // would free it twice.
    VARIANT v;
    Variant() { VariantInit(&v); }
    explicit Variant(const std::string& text) {
        VariantInit(&v);
        std::wstring wide = AnsiToWide(text);
        v.vt = VT_BSTR;
        // The length is passed explicitly, so a zero character inside the text does not cut it
        // short.
        v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    // Converts into a second VARIANT and leaves v as it was. An empty v, as after a failed call,
    // gives an empty text.
    std::string Text() {
        Variant text;
        if (FAILED(VariantChangeType(&text.v, &v, 0, VT_BSTR)) || !text.v.bstrVal) return {};
        return WideToAnsi(std::wstring_view(text.v.bstrVal, SysStringLen(text.v.bstrVal)));
    }
    // Goes through a double and cuts the fraction, so 2.7 gives 2. VARIANT_TRUE arrives as -1, and
    // a value that cannot be converted gives 0.
    int Integer() {
        Variant number;
        if (FAILED(VariantChangeType(&number.v, &v, 0, VT_R8))) return 0;
        return static_cast<int>(std::trunc(number.v.dblVal));
    }
};

}  // namespace

// COM on this thread for as long as the object lives; only a successful call is undone.
static bool InitializeCom() {
    // CoInitialize also succeeds, with S_FALSE, when the thread already has COM, and that success
    // must be balanced too. After a failure, such as a thread in another apartment mode,
    // CoUninitialize would undo an initialisation made elsewhere.
    const HRESULT hr = LV_LOG_IF_FAILED(CoInitialize(nullptr));
    return SUCCEEDED(hr);
}

// COM is up before the body runs, because member initialisers come first. A failed lookup or
// creation leaves control_ null, and Language(0) then does nothing.
ScriptObject::ScriptObject() : comInitialized_(InitializeCom()) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"ScriptControl", &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&control_));
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "no Script Control (ScriptControl)");
    Language(0);
}

// Both objects drive one control, so code added or a language set through one affects the other.
ScriptObject::ScriptObject(const ScriptObject& other) : control_(other.control_), comInitialized_(InitializeCom()) {
    if (control_) control_->AddRef();
}

// The control is released while COM is still up, since CoUninitialize may unload the DLL it lives
// in. CoUninitialize counts per thread, so destroy the object on the thread that built it.
ScriptObject::~ScriptObject() {
    if (control_) control_->Release();
    control_ = nullptr;
    if (comInitialized_) CoUninitialize();
}

// The caller keeps ownership of the arguments. Result may be null when no value is wanted;
// otherwise it must be initialised, because it stays untouched when the control or the member is
// missing.
bool ScriptObject::Invoke(const wchar_t* member, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) {
    if (!control_) return false;
    DISPID id;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    HRESULT hr = control_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "the Script Control has no %s", WideToAnsi(member).c_str());
        return false;
    }
    DISPPARAMS params{arguments, nullptr, count, 0};
    // IDispatch expects the new value of a property put to be named DISPID_PROPERTYPUT; methods
    // and property gets pass no named argument.
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    hr = control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
    // A script error comes back as a failure too; its text is the control's Error.
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "Script Control %s", WideToAnsi(member).c_str());
    return SUCCEEDED(hr);
}

// The VARIANT is a shallow copy: a BSTR in it still belongs to the caller, who frees it after the
// call.
bool ScriptObject::PutProperty(const wchar_t* name, VARIANT value) {
    return Invoke(name, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

bool ScriptObject::GetProperty(const wchar_t* name, VARIANT* result) {
    return Invoke(name, DISPATCH_PROPERTYGET, nullptr, 0, result);
}

bool ScriptObject::ExecuteStatement(const std::string& statement) {
    if (!control_) return false;
    Variant text(statement);
    Invoke(L"ExecuteStatement", DISPATCH_METHOD, &text.v, 1, nullptr);
    // Success is judged by the control's error text, not by the result of Invoke.
    return ErrorText().empty();
}

std::string ScriptObject::Eval(const std::string& expression) {
    Variant text(expression), result;
    Invoke(L"Eval", DISPATCH_METHOD, &text.v, 1, &result.v);
    return result.Text();
}

void ScriptObject::Reset() { Invoke(L"Reset", DISPATCH_METHOD, nullptr, 0, nullptr); }

std::string ScriptObject::ErrorText() {
    Variant error;
    if (!GetProperty(L"Error", &error.v) || error.v.vt != VT_DISPATCH || !error.v.pdispVal) return {};
    // Borrowed from error, which releases it on return, so there is no Release here. Invoke works
    // on control_ alone, hence the separate name lookup and property read.
    IDispatch* object = error.v.pdispVal;
    DISPID id;
    LPOLESTR name = const_cast<LPOLESTR>(L"Description");
    if (FAILED(object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return {};
    DISPPARAMS none{};
    Variant description;
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &description.v, nullptr,
                              nullptr)))
        return {};
    return description.Text();
}

IDispatch* ScriptObject::ComObject() {
    if (control_) control_->AddRef();
    return control_;
}

std::string ScriptObject::RunProcedure(const std::string& procedure, std::vector<std::string> procedureArguments) {
    if (!control_) return {};
    // The control's Run takes the procedure's name as its first argument.
    std::vector<std::string> texts{procedure};
    texts.insert(texts.end(), std::make_move_iterator(procedureArguments.begin()),
                 std::make_move_iterator(procedureArguments.end()));
    // DISPPARAMS takes its arguments last first.
    std::vector<VARIANT> arguments(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // Run of f with "a" and "b" gives texts f, a, b and arguments b, a, f: index 0 lands at 3
        // - 1 - 0 = 2.
        VARIANT& v = arguments[texts.size() - 1 - i];
        VariantInit(&v);
        std::wstring wide = AnsiToWide(texts[i]);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    Variant result;
    Invoke(L"Run", DISPATCH_METHOD, arguments.data(), static_cast<UINT>(arguments.size()), &result.v);
    // These are bare VARIANTs without a destructor, so their strings are freed here, after the
    // call has used them.
    for (VARIANT& v : arguments) VariantClear(&v);
    return result.Text();
}

std::string ScriptObject::Language(int mode) {
    if (mode == 0 || mode == 1) {
        Variant language(mode == 0 ? "JScript" : "vbs");
        PutProperty(L"Language", language.v);
    }
    Variant value;
    GetProperty(L"Language", &value.v);
    return value.Text();
}

int ScriptObject::Timeout(std::optional<int> milliseconds) {
    Variant value;
    value.v.vt = VT_I4;
    value.v.lVal = milliseconds.value_or(-1);
    PutProperty(L"Timeout", value.v);
    Variant read;
    GetProperty(L"Timeout", &read.v);
    return read.Integer();
}

int ScriptObject::State(std::optional<int> state) {
    if (state) {
        Variant value;
        value.v.vt = VT_I4;
        value.v.lVal = *state;
        PutProperty(L"State", value.v);
    }
    Variant read;
    GetProperty(L"State", &read.v);
    return read.Integer();
}

bool ScriptObject::AllowUI(std::optional<bool> allow) {
    if (allow) {
        Variant value;
        value.v.vt = VT_BOOL;
        // VT_BOOL's true is -1, not 1; the read below therefore tests for nonzero.
        value.v.boolVal = *allow ? VARIANT_TRUE : VARIANT_FALSE;
        PutProperty(L"AllowUI", value.v);
    }
    Variant read;
    GetProperty(L"AllowUI", &read.v);
    return read.Integer() != 0;
}

int ScriptObject::SitehWnd(std::optional<HWND> window) {
    if (window) {
        Variant value;
        value.v.vt = VT_I4;
        // Window handles carry 32 significant bits even in 64-bit Windows, so the narrowing loses
        // nothing.
        value.v.lVal = static_cast<LONG>(reinterpret_cast<LONG_PTR>(*window));
        PutProperty(L"SitehWnd", value.v);
    }
    Variant read;
    GetProperty(L"SitehWnd", &read.v);
    return read.Integer();
}

void ScriptObject::AddCode(const std::string& code) {
    Variant text(code);
    Invoke(L"AddCode", DISPATCH_METHOD, &text.v, 1, nullptr);
}

std::string EncodeUriNative(const std::string& text, int mode) {
    const bool component = mode == 1;
    static const char kMarks[] = "-_.!~*'()";
    static const char kReserved[] = ";/?:@&=+$,#";
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring wide = AnsiToWide(text);
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        unsigned code = wide[i];
        if (code < 0x80) {
            char c = static_cast<char>(code);
            // The test of c comes before strchr because strchr also finds the terminating zero;
            // without it a zero character would pass unescaped instead of becoming %00. Reserved
            // marks stay in mode 0 but not in mode 1: "a/b" becomes "a%2Fb" there.
            bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        (c && std::strchr(kMarks, c)) || (!component && c && std::strchr(kReserved, c));
            if (keep) {
                out += c;
                continue;
            }
        }
        if (code >= 0xDC00 && code <= 0xDFFF) return {};  // lone low surrogate: URIError
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return {};
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, written as %F0%9F%98%80.
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
        unsigned char bytes[4];
        int count;
        if (code < 0x80) {
            bytes[0] = static_cast<unsigned char>(code);
            count = 1;
        } else if (code < 0x800) {
            // U+00E9 splits into 0xC0 | 3 and 0x80 | 0x29, giving %C3%A9.
            bytes[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            count = 2;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            count = 4;
        }
        for (int b = 0; b < count; ++b) {
            out += '%';
            out += kHex[bytes[b] >> 4];
            out += kHex[bytes[b] & 15];
        }
    }
    return out;
}

std::string EncodeUri(const std::string& text, int mode) {
    std::string encoded;
    {
        // The inner scope releases the control and its COM initialisation before the fallback
        // runs. A new control is created per call.
        ScriptObject script;
        if (script.Available()) encoded = script.Run(mode == 1 ? "encodeURIComponent" : "encodeURI", text);
    }
    // A control that is missing or fails gives the same result computed here, never
    // an empty address for a real one.
    return encoded.empty() && !text.empty() ? EncodeUriNative(text, mode) : encoded;
}

}  // namespace lv
