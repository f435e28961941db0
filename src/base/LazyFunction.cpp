#include "LazyFunction.h"

#include <string>

#include "RunDirectory.h"

namespace lv {

void FailMissingEngineFunction(const char* dll, const char* function) {
    std::string text = std::string("Runtime error: cannot call ") + function + " in " + dll + ".";
    MessageBoxA(nullptr, text.c_str(), "Lumivane", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ExitProcess(1);
}

HMODULE FindEngineModule(const char* dll) {
    if (HMODULE loaded = GetModuleHandleA(dll)) return loaded;
    std::string path = RunDirectory() + "\\" + dll;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace lv
