#pragma once
// The video engine's functions, bound by name from APlayerCaller.dll at their first
// call. The engine is not among the program's static imports.
#include <windows.h>

namespace lv::engine {

using NotifyCallback = void(__stdcall*)(int, int, int);
using StatusCallback = void(__stdcall*)(int, int);
using ReadyCallback = void(__stdcall*)();
using CodecMissingCallback = void(__stdcall*)(const char*);

int APlayer_Create(HWND parent, int x, int y, int width, int height, NotifyCallback event1, StatusCallback event2,
                   ReadyCallback event3, int zero1, int zero2, int zero3, CodecMissingCallback event4, int zero4);
int APlayer_Destroy(int h);
int APlayer_Close(int h);
HWND APlayer_GetWindow(int h);
int APlayer_GetBufferProgress(int h);
const char* APlayer_GetConfigA(int h, int option);
int APlayer_SetConfigA(int h, int option, const char* value);
int APlayer_GetDuration(int h);
int APlayer_GetPosition(int h);
int APlayer_GetState(int h);
const char* APlayer_GetVersion(int h);
int APlayer_GetVideoHeight(int h);
int APlayer_GetVideoWidth(int h);
int APlayer_GetVolume(int h);
int APlayer_SetVolume(int h, int volume);
int APlayer_IsSeeking(int h);
int APlayer_SetPosition(int h, int position);
int APlayer_OpenA(int h, const char* path);
int APlayer_Pause(int h);
int APlayer_Play(int h);

}  // namespace lv::engine
