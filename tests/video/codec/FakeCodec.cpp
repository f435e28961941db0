// A decoder DLL as a user would unpack it into the codecs folder: it registers one
// filter class the usual way and counts how often the engine asks for a filter.
#include <windows.h>
#include <objbase.h>

namespace {
LONG g_instancesAsked = 0;
// {7D1C5E0A-3B52-4C1F-9A1E-2B6F0C9D4E11}
const CLSID kFakeFilter = {0x7d1c5e0a, 0x3b52, 0x4c1f, {0x9a, 0x1e, 0x2b, 0x6f, 0x0c, 0x9d, 0x4e, 0x11}};
const char kFakeFilterText[] = "{7D1C5E0A-3B52-4C1F-9A1E-2B6F0C9D4E11}";

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override {
        InterlockedIncrement(&g_instancesAsked);
        *out = nullptr;
        return E_NOINTERFACE;  // decodes nothing: the test only sees that it was asked
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;
}  // namespace

extern "C" {
HRESULT __stdcall DllRegisterServer() {
    HKEY key = nullptr;
    char path[200] = "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\";
    lstrcatA(path, kFakeFilterText);
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, path, &key) != ERROR_SUCCESS) return E_FAIL;
    RegSetValueExA(key, "FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>("Fake"), 5);
    RegCloseKey(key);
    char server[200] = "CLSID\\";
    lstrcatA(server, kFakeFilterText);
    lstrcatA(server, "\\InprocServer32");
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, server, &key) == ERROR_SUCCESS) RegCloseKey(key);
    return S_OK;
}
HRESULT __stdcall DllGetClassObject(REFCLSID id, REFIID riid, void** out) {
    if (id != kFakeFilter) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}
LONG __stdcall FakeCodec_InstancesAsked() { return g_instancesAsked; }
}
