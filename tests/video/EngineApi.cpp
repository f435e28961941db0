/*
 * Loads the engine DLL from the dist directory and fills EngineApi's pointers by export name, so
 * that a missing export makes Load return false before a test calls through it.
 */
#include "EngineApi.h"

#include "TestSupport.h"

namespace lvtest {

// F is deduced from the slot, so each address is cast to the type that the member takes from
// APlayerCaller.h.
template <typename F>
static bool Bind(HMODULE module, const char* name, F& slot) {
    slot = reinterpret_cast<F>(GetProcAddress(module, name));
    return slot != nullptr;
}

bool EngineApi::Load() {
    // With this flag the DLL's own folder is searched for the libraries it depends on, which calls
    // for a full path.
    module = LoadLibraryExA((DistDirectory() + "\\APlayerCaller.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    // The chain stops at the first missing name and leaves the later slots null.
    return Bind(module, "APlayer_Create", Create) && Bind(module, "APlayer_Destroy", Destroy) &&
           Bind(module, "APlayer_OpenA", OpenA) && Bind(module, "APlayer_Close", Close) &&
           Bind(module, "APlayer_Play", Play) && Bind(module, "APlayer_Pause", Pause) &&
           Bind(module, "APlayer_SetVolume", SetVolume) && Bind(module, "APlayer_GetVolume", GetVolume) &&
           Bind(module, "APlayer_SetConfigA", SetConfigA) && Bind(module, "APlayer_GetConfigA", GetConfigA) &&
           Bind(module, "APlayer_GetVersion", GetVersion) && Bind(module, "APlayer_GetWindow", GetWindow) &&
           Bind(module, "APlayer_GetBufferProgress", GetBufferProgress) &&
           Bind(module, "APlayer_GetDuration", GetDuration) && Bind(module, "APlayer_GetPosition", GetPosition) &&
           Bind(module, "APlayer_SetPosition", SetPosition) && Bind(module, "APlayer_IsSeeking", IsSeeking) &&
           Bind(module, "APlayer_GetState", GetState) && Bind(module, "APlayer_GetVideoWidth", GetVideoWidth) &&
           Bind(module, "APlayer_GetVideoHeight", GetVideoHeight) && Bind(module, "APlayer_AddDisplay", AddDisplay) &&
           Bind(module, "APlayer_RemoveDisplay", RemoveDisplay);
}

}  // namespace lvtest
