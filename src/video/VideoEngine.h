#pragma once
// The video engine's functions, declared by its own header and bound by name from
// APlayerCaller.dll at their first call. The engine is not among the program's
// static imports.
#include "APlayerCaller.h"
#include "base/LazyFunction.h"

namespace lv::engine {

inline constexpr char kDll[] = "APlayerCaller.dll";

using NotifyCallback = APlayerProgressCallback;
using StatusCallback = APlayerStatusCallback;
using ReadyCallback = APlayerReadyCallback;
using CodecMissingCallback = APlayerCodecMissingCallback;

#define LV_ENGINE_FUNCTION(name) inline LazyFunction<decltype(::name)> name{kDll, #name};
LV_ENGINE_FUNCTION(APlayer_Create)
LV_ENGINE_FUNCTION(APlayer_Destroy)
LV_ENGINE_FUNCTION(APlayer_Close)
LV_ENGINE_FUNCTION(APlayer_GetWindow)
LV_ENGINE_FUNCTION(APlayer_GetBufferProgress)
LV_ENGINE_FUNCTION(APlayer_GetConfigA)
LV_ENGINE_FUNCTION(APlayer_SetConfigA)
LV_ENGINE_FUNCTION(APlayer_GetDuration)
LV_ENGINE_FUNCTION(APlayer_GetPosition)
LV_ENGINE_FUNCTION(APlayer_GetState)
LV_ENGINE_FUNCTION(APlayer_GetVersion)
LV_ENGINE_FUNCTION(APlayer_GetVideoHeight)
LV_ENGINE_FUNCTION(APlayer_GetVideoWidth)
LV_ENGINE_FUNCTION(APlayer_GetVolume)
LV_ENGINE_FUNCTION(APlayer_SetVolume)
LV_ENGINE_FUNCTION(APlayer_IsSeeking)
LV_ENGINE_FUNCTION(APlayer_SetPosition)
LV_ENGINE_FUNCTION(APlayer_OpenA)
LV_ENGINE_FUNCTION(APlayer_Pause)
LV_ENGINE_FUNCTION(APlayer_Play)
LV_ENGINE_FUNCTION(APlayer_AddDisplay)
LV_ENGINE_FUNCTION(APlayer_RemoveDisplay)
#undef LV_ENGINE_FUNCTION

}  // namespace lv::engine
