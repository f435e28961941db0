/* APlayerCaller.dll: the video engine. Plays one file at a time into a display window
 * that fills a rectangle of a parent window, starts by itself on open, loops at the end
 * of a file, and reports what happens through four callbacks.
 *
 * Calling convention: every function is __stdcall, exported undecorated; every argument
 * and result is 32 bits; texts are zero-terminated in the system (ANSI) code page.
 *
 * Threading rules:
 *  - Call every function on the thread that called APlayer_Create for that instance
 *    (the creating thread). That thread must pump window messages: the engine keeps a
 *    hidden message window there.
 *  - The callbacks run on the creating thread only, from its message loop; never from a
 *    decoder or media thread. A callback may call any function of this header except
 *    APlayer_Destroy on its own instance.
 *  - Texts returned by APlayer_GetConfigA and APlayer_GetVersion stay valid until the
 *    next call on the same instance; copy them.
 *
 * No exception or C++ object crosses this interface. A null or unknown handle is
 * ignored (functions return 0).
 */
#ifndef LUMIVANE_APLAYERCALLER_H
#define LUMIVANE_APLAYERCALLER_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define APLAYER_API_VERSION 1

/* Version text: "APlayerCaller <api version>.<build>". */

/* APlayer_GetState results. */
#define APLAYER_STATE_IDLE 0     /* nothing open */
#define APLAYER_STATE_OPENING 1  /* file accepted, graph starting */
#define APLAYER_STATE_PAUSED 2
#define APLAYER_STATE_PLAYING 3

/* Options kept as texts by APlayer_SetConfigA / APlayer_GetConfigA. */
#define APLAYER_OPTION_LOOP 119 /* "1" (default): start again at the end of a file; "0": stop there */
/* How the picture meets the display window, both keeping the picture's shape:
 * APLAYER_SCALING_FILL (default) covers the whole window, cropping the overflow evenly on
 * both sides; APLAYER_SCALING_FIT shows the whole picture with black bands. */
#define APLAYER_OPTION_SCALING 120
#define APLAYER_SCALING_FILL "fill"
#define APLAYER_SCALING_FIT "fit"
/* Overlay option group: 601 tells whether the group is available (read-only, "0" here),
 * 602 switches it on ("1") or off ("0"), 606 and 607 are two numbers, 612 a text. The
 * engine keeps the values; it draws no overlay. */
#define APLAYER_OPTION_GROUP_AVAILABLE 601
#define APLAYER_OPTION_GROUP_ENABLED 602
#define APLAYER_OPTION_GROUP_FIRST 606
#define APLAYER_OPTION_GROUP_SECOND 607
#define APLAYER_OPTION_GROUP_TEXT 612

/* Event 1, progress, about twice a second while a file is open: position in ms,
 * duration in ms, state. */
typedef void(__stdcall* APlayerProgressCallback)(int positionMs, int durationMs, int state);
/* Event 2, status: first number a state (APLAYER_STATE_*), second 0 when the picture is
 * showing, else an error code (non-zero). */
typedef void(__stdcall* APlayerStatusCallback)(int state, int error);
/* Event 3, ready: the file is open and playing. */
typedef void(__stdcall* APlayerReadyCallback)(void);
/* Event 4, a decoder is missing; the text names the codec (e.g. "HEVC" or a FourCC) and
 * is valid during the call only. The file has been closed; the instance stays usable. */
typedef void(__stdcall* APlayerCodecMissingCallback)(const char* codecName);

/* Makes the display window, a child of parent filling (x, y, width, height), and
 * returns the instance handle (0 on failure). reserved1..reserved4 must be 0. Any
 * callback may be null. */
int __stdcall APlayer_Create(HWND parent, int x, int y, int width, int height,
                             APlayerProgressCallback onProgress, APlayerStatusCallback onStatus,
                             APlayerReadyCallback onReady, int reserved1, int reserved2,
                             int reserved3, APlayerCodecMissingCallback onCodecMissing,
                             int reserved4);
/* Ends the instance: closes the file, destroys the windows. */
int __stdcall APlayer_Destroy(int h);

/* Opens a file (ANSI path) and starts playing it, closing any open file first. Returns
 * 1 when the open was started (events follow), 0 when the file cannot be opened or is
 * not a media file. A file whose video cannot be decoded returns 1 and raises event 4. */
int __stdcall APlayer_OpenA(int h, const char* path);
int __stdcall APlayer_Close(int h);
int __stdcall APlayer_Play(int h);
int __stdcall APlayer_Pause(int h);

/* Volume 0 (silent) to 100 (full); kept across files. */
int __stdcall APlayer_SetVolume(int h, int volume);
int __stdcall APlayer_GetVolume(int h);

int __stdcall APlayer_SetConfigA(int h, int option, const char* value);
/* The option's text, or null when it was never set and has no default. */
const char* __stdcall APlayer_GetConfigA(int h, int option);
const char* __stdcall APlayer_GetVersion(int h);

HWND __stdcall APlayer_GetWindow(int h);
/* 100 while a file is open (local files need no buffering), else 0. */
int __stdcall APlayer_GetBufferProgress(int h);
int __stdcall APlayer_GetDuration(int h);
int __stdcall APlayer_GetPosition(int h);
int __stdcall APlayer_SetPosition(int h, int positionMs);
int __stdcall APlayer_IsSeeking(int h);
int __stdcall APlayer_GetState(int h);
int __stdcall APlayer_GetVideoWidth(int h);
int __stdcall APlayer_GetVideoHeight(int h);

/* One more display window, a child of parent filling (x, y, width, height), showing
 * the same pictures as the instance's own, each made for its own size with the
 * instance's scaling: one file decoded once on several monitors (a display as large as
 * the instance's own shows the same picture, with no conversion of its own). Returns a display id
 * (non-zero) or 0. The window follows its size when it is resized; it goes with
 * APlayer_RemoveDisplay, APlayer_Destroy or its parent. */
int __stdcall APlayer_AddDisplay(int h, HWND parent, int x, int y, int width, int height);
int __stdcall APlayer_RemoveDisplay(int h, int display);

#ifdef __cplusplus
}
#endif

#endif
