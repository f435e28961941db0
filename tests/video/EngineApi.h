#pragma once
// The engine's exports, bound from the staged DLL by name, as the program binds them.
#include <windows.h>

#include <string>

#include "APlayerCaller.h"

namespace lvtest {

struct EngineApi {
    HMODULE module = nullptr;
    decltype(&APlayer_Create) Create = nullptr;
    decltype(&APlayer_Destroy) Destroy = nullptr;
    decltype(&APlayer_OpenA) OpenA = nullptr;
    decltype(&APlayer_Close) Close = nullptr;
    decltype(&APlayer_Play) Play = nullptr;
    decltype(&APlayer_Pause) Pause = nullptr;
    decltype(&APlayer_SetVolume) SetVolume = nullptr;
    decltype(&APlayer_GetVolume) GetVolume = nullptr;
    decltype(&APlayer_SetConfigA) SetConfigA = nullptr;
    decltype(&APlayer_GetConfigA) GetConfigA = nullptr;
    decltype(&APlayer_GetVersion) GetVersion = nullptr;
    decltype(&APlayer_GetWindow) GetWindow = nullptr;
    decltype(&APlayer_GetBufferProgress) GetBufferProgress = nullptr;
    decltype(&APlayer_GetDuration) GetDuration = nullptr;
    decltype(&APlayer_GetPosition) GetPosition = nullptr;
    decltype(&APlayer_SetPosition) SetPosition = nullptr;
    decltype(&APlayer_IsSeeking) IsSeeking = nullptr;
    decltype(&APlayer_GetState) GetState = nullptr;
    decltype(&APlayer_GetVideoWidth) GetVideoWidth = nullptr;
    decltype(&APlayer_GetVideoHeight) GetVideoHeight = nullptr;
    decltype(&APlayer_AddDisplay) AddDisplay = nullptr;
    decltype(&APlayer_RemoveDisplay) RemoveDisplay = nullptr;

    // Loads build/dist/APlayerCaller.dll by full path; false when any export is missing.
    bool Load();
};

}  // namespace lvtest
