// Loads the browser bridge from its runtime folder by full path, so that the program's
// calls bound by name find it among the loaded modules.
#include <windows.h>

#include <string>

#include "lumivane_browser.h"

extern "C" {

int __stdcall InstallerVersion() { return LVB_VERSION; }

int __stdcall OpenInstaller(const char* folder, const char* dllName) {
    if (!folder || !dllName || !*dllName) return 0;
    std::string name = dllName;
    // A name, not a path: the bridge comes from the runtime folder only.
    if (name.find_first_of("\\/:") != std::string::npos) return 0;
    std::string path = std::string(folder) + "\\" + name;
    // The bridge's own dependencies are looked up beside it.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module ? 1 : 0;
}

}

// Every function the header lists is defined here: a missing one fails the link.
#define LVB_ADDRESS_OF(result, name, parameters) reinterpret_cast<const void*>(&name),
extern const void* const kInstallerExports[] = {LVB_INSTALLER_FUNCTIONS(LVB_ADDRESS_OF)};
#undef LVB_ADDRESS_OF
