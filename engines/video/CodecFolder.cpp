#include "CodecFolder.h"

#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Text.h"

namespace lv::video {
namespace {

// The DirectShow filter category; filters register their classes under it.
constexpr char kFilterInstances[] = "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance";
constexpr char kScratchKey[] = "Software\\Lumivane\\CodecRegistration";

struct CodecFilter {
    CLSID classId;
    // Held for the life of the process, as is its module: never released, as the module
    // may be gone before a release at the process's end could run.
    IClassFactory* factory;
};

std::vector<CodecFilter>& Filters() {
    static std::vector<CodecFilter> filters;
    return filters;
}

using DllRegisterServerFn = HRESULT(__stdcall*)();
using DllGetClassObjectFn = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);

// Runs the DLL's self-registration with the machine and class roots pointed at a
// private key, and returns the filter classes it wrote there.
std::vector<CLSID> FilterClassesOf(HMODULE module) {
    std::vector<CLSID> classes;
    auto registerServer = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer) {
        LV_LOG_WARN("codec DLL has no DllRegisterServer");
        return classes;
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kScratchKey);
    UniqueKey scratch;
    // Not volatile: a DLL's own (non-volatile) keys cannot live under a volatile one.
    LSTATUS created = RegCreateKeyExA(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, scratch.put(), nullptr);
    if (created != ERROR_SUCCESS) {
        LV_LOG_ERROR_CODE(created, "RegCreateKeyEx of the codec registration key");
        return classes;
    }
    RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch.get());
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratch.get());
    registerServer();
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    // Either root may have been used, with or without the Software\Classes prefix.
    for (const char* base : {"", "Software\\Classes\\", "SOFTWARE\\Classes\\"}) {
        UniqueKey instances;
        std::string path = std::string(base) + kFilterInstances;
        if (RegOpenKeyExA(scratch.get(), path.c_str(), 0, KEY_READ, instances.put()) != ERROR_SUCCESS) continue;
        char name[64];
        for (DWORD i = 0;; ++i) {
            DWORD length = sizeof name;
            if (RegEnumKeyExA(instances.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            CLSID id;
            if (SUCCEEDED(CLSIDFromString(AnsiToWide(name).c_str(), &id))) classes.push_back(id);
        }
    }
    scratch.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, kScratchKey);
    return classes;
}

void LoadCodec(const std::string& path) {
    // The full path, never the search path; its own dependencies come from its folder.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        LV_LOG_LAST_ERROR("LoadLibraryEx of codec %s", path.c_str());
        return;
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    std::vector<CLSID> classes = getClassObject ? FilterClassesOf(module) : std::vector<CLSID>{};
    bool kept = false;
    for (const CLSID& id : classes) {
        IClassFactory* factory = nullptr;
        if (SUCCEEDED(getClassObject(id, IID_IClassFactory, reinterpret_cast<void**>(&factory))) && factory) {
            Filters().push_back(CodecFilter{id, factory});
            kept = true;
        }
    }
    if (!kept) {
        LV_LOG_WARN("codec %s offers no DirectShow filter; unloaded", path.c_str());
        FreeLibrary(module);
    }
}

}  // namespace

void LoadCodecFolderOnce() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    std::string folder = RunDirectory() + "\\codecs";
    for (const char* pattern : {"\\*.ax", "\\*.dll"}) {
        WIN32_FIND_DATAA data;
        UniqueFindHandle find(FindFirstFileA((folder + pattern).c_str(), &data));
        if (!find) continue;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) LoadCodec(folder + "\\" + data.cFileName);
        } while (FindNextFileA(find.get(), &data));
    }
}

int CodecFilterCount() { return static_cast<int>(Filters().size()); }

int AddCodecFilters(IGraphBuilder* graph) {
    int added = 0;
    for (CodecFilter& codec : Filters()) {
        ComPtr<IBaseFilter> filter;
        if (FAILED(codec.factory->CreateInstance(nullptr, IID_IBaseFilter, filter.put_void())) || !filter) continue;
        std::wstring name = L"codecs " + std::to_wstring(added + 1);
        if (SUCCEEDED(graph->AddFilter(filter.get(), name.c_str()))) ++added;
    }
    return added;
}

}  // namespace lv::video
