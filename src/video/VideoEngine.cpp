/*
 * Gives each listed video-engine function an ordinary C++ function in lv::engine that hands its
 * arguments, in the same order, to a LazyFunction object holding the DLL and export name. Those
 * objects live in the unnamed namespace, so code elsewhere reaches them through the forwarding
 * functions. The int that APlayer_Create returns is the instance handle the other functions take
 * first. Results go back unchanged: VideoPlayer decides what a zero or a null pointer means.
 */
#include "video/VideoEngine.h"

#include "base/LazyFunction.h"

namespace lv::engine {
namespace {
constexpr char kDll[] = "APlayerCaller.dll";

// One identifier supplies both names: APlayer_Play becomes the variable g_APlayer_Play and,
// through #name, the export string "APlayer_Play". A misspelt name here still compiles, since the
// lookup is by text at run time.
#define LV_ENGINE_FUNCTION(name, signature) LazyFunction<signature> g_##name(kDll, #name)
// The signatures are written by hand, and the compiler cannot check them against the DLL. Under
// 32-bit __stdcall the callee removes its arguments from the stack, so a wrong parameter count
// would leave the stack unbalanced after the call.
LV_ENGINE_FUNCTION(APlayer_Create, int __stdcall(HWND, int, int, int, int, NotifyCallback, StatusCallback,
                                                 ReadyCallback, int, int, int, CodecMissingCallback, int));
LV_ENGINE_FUNCTION(APlayer_Destroy, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_Close, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetWindow, HWND __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetBufferProgress, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetConfigA, const char* __stdcall(int, int));
LV_ENGINE_FUNCTION(APlayer_SetConfigA, int __stdcall(int, int, const char*));
LV_ENGINE_FUNCTION(APlayer_GetDuration, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetPosition, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetState, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetVersion, const char* __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetVideoHeight, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetVideoWidth, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_GetVolume, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_SetVolume, int __stdcall(int, int));
LV_ENGINE_FUNCTION(APlayer_IsSeeking, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_SetPosition, int __stdcall(int, int));
LV_ENGINE_FUNCTION(APlayer_OpenA, int __stdcall(int, const char*));
LV_ENGINE_FUNCTION(APlayer_Pause, int __stdcall(int));
LV_ENGINE_FUNCTION(APlayer_Play, int __stdcall(int));
#undef LV_ENGINE_FUNCTION
}  // namespace

int APlayer_Create(HWND parent, int x, int y, int width, int height, NotifyCallback event1, StatusCallback event2,
                   ReadyCallback event3, int zero1, int zero2, int zero3, CodecMissingCallback event4, int zero4) {
    return g_APlayer_Create(parent, x, y, width, height, event1, event2, event3, zero1, zero2, zero3, event4, zero4);
}
int APlayer_Destroy(int h) { return g_APlayer_Destroy(h); }
int APlayer_Close(int h) { return g_APlayer_Close(h); }
HWND APlayer_GetWindow(int h) { return g_APlayer_GetWindow(h); }
int APlayer_GetBufferProgress(int h) { return g_APlayer_GetBufferProgress(h); }
// The pointer is passed on as the engine gives it, null included; VideoPlayer copies the text at
// once and keeps no pointer.
const char* APlayer_GetConfigA(int h, int option) { return g_APlayer_GetConfigA(h, option); }
int APlayer_SetConfigA(int h, int option, const char* value) { return g_APlayer_SetConfigA(h, option, value); }
int APlayer_GetDuration(int h) { return g_APlayer_GetDuration(h); }
int APlayer_GetPosition(int h) { return g_APlayer_GetPosition(h); }
int APlayer_GetState(int h) { return g_APlayer_GetState(h); }
const char* APlayer_GetVersion(int h) { return g_APlayer_GetVersion(h); }
int APlayer_GetVideoHeight(int h) { return g_APlayer_GetVideoHeight(h); }
int APlayer_GetVideoWidth(int h) { return g_APlayer_GetVideoWidth(h); }
int APlayer_GetVolume(int h) { return g_APlayer_GetVolume(h); }
int APlayer_SetVolume(int h, int volume) { return g_APlayer_SetVolume(h, volume); }
int APlayer_IsSeeking(int h) { return g_APlayer_IsSeeking(h); }
int APlayer_SetPosition(int h, int position) { return g_APlayer_SetPosition(h, position); }
int APlayer_OpenA(int h, const char* path) { return g_APlayer_OpenA(h, path); }
int APlayer_Pause(int h) { return g_APlayer_Pause(h); }
int APlayer_Play(int h) { return g_APlayer_Play(h); }

}  // namespace lv::engine
