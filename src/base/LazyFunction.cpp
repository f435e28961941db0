#include "LazyFunction.h"

#include <string>

#include "Log.h"
#include "RunDirectory.h"

namespace lv {
namespace {
std::atomic<long> g_lookups{0};
}

void FailMissingEngineFunction(const char* dll, const char* function) {
    LV_LOG_ERROR("engine function missing: %s in %s; the program ends", function, dll);
    std::string text = std::string("Runtime error: cannot call ") + function + " in " + dll + ".";
    MessageBoxA(nullptr, text.c_str(), "Lumivane", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ExitProcess(1);
}

HMODULE FindEngineModule(const char* dll) {
    if (HMODULE loaded = GetModuleHandleA(dll)) return loaded;
    std::string path = RunDirectory() + "\\" + dll;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) LV_LOG_LAST_ERROR("LoadLibraryEx %s", path.c_str());
    return module;
}

FARPROC BindEngineFunction(const char* dll, const char* function) {
    g_lookups.fetch_add(1);
    HMODULE module = FindEngineModule(dll);
    FARPROC address = module ? GetProcAddress(module, function) : nullptr;
    if (!address) FailMissingEngineFunction(dll, function);
    return address;
}

long EngineFunctionLookups() { return g_lookups.load(); }

}  // namespace lv
