#pragma once
// The browser engine's functions, bound by name at their first call: Installer32.dll
// from the run directory, libtransfer.dll as loaded by OpenInstaller. One binding per
// function of the engine's lists in lumivane_browser.h.
#include "base/LazyFunction.h"
#include "lumivane_browser.h"

namespace lv::bridge {

inline constexpr char kInstaller[] = "Installer32.dll";
inline constexpr char kBridge[] = "libtransfer.dll";

#define LV_INSTALLER_FUNCTION(result, name, parameters) inline LazyFunction<decltype(::name)> name{kInstaller, #name};
#define LV_BRIDGE_FUNCTION(result, name, parameters) inline LazyFunction<decltype(::name)> name{kBridge, #name};
LVB_INSTALLER_FUNCTIONS(LV_INSTALLER_FUNCTION)
LVB_BRIDGE_FUNCTIONS(LV_BRIDGE_FUNCTION)
#undef LV_INSTALLER_FUNCTION
#undef LV_BRIDGE_FUNCTION

}  // namespace lv::bridge
