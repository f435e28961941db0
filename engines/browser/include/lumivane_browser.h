/*
 * Lumivane browser engine: Installer32.dll and the bridge libtransfer.dll.
 *
 * The bridge shows web pages in a window of its own on a parent window the caller
 * gives, drawn from a headless Chromium-family browser driven over the DevTools
 * protocol. Every function is __stdcall with undecorated names; every argument is a
 * 32-bit word (the one exception is the zoom level, a float). Texts are
 * zero-terminated in the system (ANSI) code page.
 *
 * Objects and references
 *   Engine objects (command line, browser, frame, request, script context, menu
 *   model, menu parameters, authentication and file-dialog callbacks) are named by
 *   32-bit references, 0 = none. A reference handed out by a getter carries one hold
 *   that the caller gives back with elibRelease; elibAddRef takes a further hold.
 *   The caller's wrapper objects start with an lvb_object header; getters that return
 *   an object write the new reference into the wrapper given to them.
 *
 * Texts and bytes returned to the caller
 *   Two calls: with buffer null / size 0 the function returns the size needed n
 *   (length + 1, or 0 for the empty text); a second call with a buffer of n bytes
 *   copies the text and its terminating zero. Byte results work the same way without
 *   the terminator.
 *
 * Threads
 *   elibCreateBrowser must be called on a thread that pumps window messages: the
 *   browser window belongs to it. Events are called on the engine's own threads, one at
 *   a time. Inside an event the caller may use every function that only sends (load,
 *   input, navigation) and every getter of engine state; functions that wait for an
 *   answer from the page (source, text, script results, history) return 0 there.
 *   Reference counting is thread-safe. Destroying a browser window (or its parent)
 *   stops and joins every thread of that browser; with the last browser the browser
 *   process ends and every engine thread is joined.
 *
 * Crashes
 *   When the browser process or a page's renderer crashes it is started again, and each
 *   browser loads again the page it showed; after three crashes in two minutes the
 *   browsers stay black (the log says why) until the last of them is destroyed.
 *
 * Security
 *   file:/// addresses given to elibLoadURL are served from a virtual https origin
 *   (one host per folder under ".lumivane.invalid") answered from that folder only;
 *   every path that leaves it gets the same 404 answer as a missing file. An empty path
 *   segment marks where that folder ends: file:///X:/w/Sea//src/page.html is the page
 *   /src/page.html of the folder X:\w\Sea (else the page's own folder). Bodies above
 *   4 MiB are answered as 206 pieces of at most 4 MiB. Dialogs are answered at once.
 *   Downloads are denied, no extensions load, new windows are offered to the event
 *   object and never opened.
 */
#ifndef LUMIVANE_BROWSER_H
#define LUMIVANE_BROWSER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LVB_API __stdcall
#define LVB_VERSION 0x00010000

/* Class numbers of engine objects. */
enum {
    LVB_CLASS_COMMAND_LINE = 32001,
    LVB_CLASS_BROWSER = 32002,
    LVB_CLASS_FRAME = 32003,
    LVB_CLASS_REQUEST = 32004,
    LVB_CLASS_SCRIPT_CONTEXT = 32007,
    LVB_CLASS_MENU_MODEL = 32008,
    LVB_CLASS_MENU_PARAMS = 32009,
    LVB_CLASS_AUTH_CALLBACK = 32014,
    LVB_CLASS_FILE_DIALOG_CALLBACK = 32015
};

/* The head of every caller's wrapper: a type word the engine copies into the
   wrappers it makes for event arguments, and the reference. */
typedef struct lvb_object {
    const void* type;
    uint32_t reference;
} lvb_object;

/* The settings record given to elibBasisInterface: nine 32-bit fields. */
typedef struct lvb_settings {
    const char* cacheFolder;       /* 0 */
    const char* userDataFolder;    /* 4: each run uses a fresh folder under it */
    const char* reserved8;         /* 8 */
    const char* reserved12;        /* 12 */
    const char* locale;            /* 16: --lang */
    int32_t singleProcess;         /* 20: accepted, Chromium decides */
    const char* acceptLanguages;   /* 24: --accept-lang */
    const char* companionProgram;  /* 28: no meaning for Chromium, ignored */
    int32_t reserved32;            /* 32 */
} lvb_settings;

/* The event object: its first field is a table of LVB_EVENT_COUNT operations, each
   __stdcall with the event object first and then a fixed number of 32-bit words. Object
   arguments are pointers to engine-owned wrappers of the registered type, valid during the
   call. The operation of slot n is operations[n - 1]. The engine calls these slots: */
enum {
    /* (command line): before the browser starts; switches added here apply */
    LVB_EVENT_COMMAND_LINE = 1,
    /* (): the browser runtime is ready */
    LVB_EVENT_RUNTIME_READY = 2,
    /* (browser, frame, script context): a page's script context was created */
    LVB_EVENT_CONTEXT_CREATED = 4,
    /* (browser, frame, script context): it is being released */
    LVB_EVENT_CONTEXT_RELEASED = 5,
    /* (browser, frame, url, target name, disposition, user gesture) -> int: a page asked
       for a new window; it never opens */
    LVB_EVENT_NEW_WINDOW = 9,
    /* (browser): the browser exists; its window handle is valid */
    LVB_EVENT_BROWSER_CREATED = 10,
    /* (browser): the browser is going away */
    LVB_EVENT_BROWSER_GONE = 12,
    /* (browser, frame): a frame finished loading */
    LVB_EVENT_FRAME_LOADED = 14,
    /* (browser) -> int: elibCloseBrowser asks: 0 closes, else it stays */
    LVB_EVENT_CLOSE = 28,
    /* The other slots are part of the table and are not called by this engine. */
    LVB_EVENT_COUNT = 33
};
/* The disposition the new-window event gives: a new tab in the foreground. */
enum { LVB_DISPOSITION_NEW_FOREGROUND_TAB = 3 };

typedef struct lvb_events {
    const void* const* operations;
} lvb_events;

/* Mouse event kinds and buttons of lvbSendMouseEvent. */
enum {
    LVB_MOUSE_MOVE = 0,
    LVB_MOUSE_PRESS = 1,
    LVB_MOUSE_RELEASE = 2,
    LVB_MOUSE_WHEEL = 3,
    LVB_MOUSE_HORIZONTAL_WHEEL = 4
};
enum { LVB_BUTTON_NONE = 0, LVB_BUTTON_LEFT = 1, LVB_BUTTON_MIDDLE = 2, LVB_BUTTON_RIGHT = 3 };

/* The engine's functions, written once: each X(result, name, (parameters)) is one
   __stdcall function exported under its own undecorated name. The declarations below,
   the engine's exports and the caller's bindings all come from these lists. */

/* Installer32.dll */
#define LVB_INSTALLER_FUNCTIONS(X) \
    /* Loads folder\dllName by full path. Non-zero on success. */ \
    X(int, OpenInstaller, (const char* folder, const char* dllName)) \
    X(int, InstallerVersion, (void))

#define LVB_BRIDGE_FUNCTIONS(X) \
    /* libtransfer.dll */ \
    X(int, elibVersion, (void)) \
    X(void, elibNewClass, (lvb_object* wrapper, int classNumber)) \
    X(int, elibBasisInterface, (const lvb_settings* settings, lvb_events* events)) \
    X(int, elibCreateBrowser, (const char* url, void* parent, int x, int y, int reserved1, int reserved2, int width, int height)) \
    X(void, elibGetBrowserObject, (void* window, lvb_object* browser)) \
    X(int, elibRelease, (uint32_t reference, int classNumber)) \
    X(int, elibAddRef, (uint32_t reference, int classNumber)) \
 \
    /* Frames drawn a second at most, for every browser (those made later too): the value is \
       held to 1...60 and returned; 30 until it is set. The browser is asked for no more \
       frames than that; the page's own clock (requestAnimationFrame times) stays real time. */ \
    X(int, lvbSetFrameRate, (int framesPerSecond)) \
 \
    /* 32001 command line */ \
    X(int, elibGetCmdString, (uint32_t cmd, char* buffer, int size)) \
    X(int, elibHasCmdSwitchs, (uint32_t cmd)) \
    X(int, elibHasCmdSwitch, (uint32_t cmd, const char* name)) \
    X(int, elibGetCmdSwitchValue, (uint32_t cmd, const char* name, char* buffer, int size)) \
    X(void, elibAddCmdAppendSwitch, (uint32_t cmd, const char* name)) \
    X(void, elibAddCmdAppendSwitchWithValue, (uint32_t cmd, const char* name, const char* value)) \
 \
    /* 32002 browser */ \
    X(int, elibCanGoBack, (uint32_t browser)) \
    X(void, elibGoBack, (uint32_t browser)) \
    X(int, elibCanGoForward, (uint32_t browser)) \
    X(void, elibGoForward, (uint32_t browser)) \
    X(int, elibIsLoading, (uint32_t browser)) \
    X(void, elibReload, (uint32_t browser)) \
    X(void, elibReloadIgnoreCache, (uint32_t browser)) \
    X(void, elibStopLoad, (uint32_t browser)) \
    X(int, elibHasDocument, (uint32_t browser)) \
    X(void, elibGetMainFrame, (uint32_t browser, lvb_object* frame)) \
    X(void, elibGetFrame, (uint32_t browser, const char* name, lvb_object* frame)) \
    X(void, elibGetFrameIndex, (uint32_t browser, int index, lvb_object* frame)) \
    X(int, elibGetFrameCount, (uint32_t browser)) \
    X(void, elibCloseBrowser, (uint32_t browser, int force)) \
    X(void*, elibGetWindowHandle, (uint32_t browser)) \
    X(double, elibGetZoomLevel, (uint32_t browser)) \
    X(void, elibSetZoomLevel, (uint32_t browser, float level)) \
    X(int, elibPrint, (uint32_t browser)) /* headless: no printer, 0 */ \
    X(void, elibMoveTo, (uint32_t browser, int x, int y)) \
    X(void, elibLeftClick, (uint32_t browser, int x, int y)) \
    X(void, elibRightClick, (uint32_t browser, int x, int y)) \
    X(void, elibLeftDown, (uint32_t browser, int x, int y)) \
    X(void, elibLeftUp, (uint32_t browser, int x, int y)) \
    X(void, elibRightDown, (uint32_t browser, int x, int y)) \
    X(void, elibRightUp, (uint32_t browser, int x, int y)) \
    X(void, elibMouseWheel, (uint32_t browser, int x, int y, int delta)) \
    /* kind: 0 key down, 1 key up, 2 character; code: virtual key or character */ \
    X(void, elibKeyboardEvent, (uint32_t browser, int kind, int code, int modifiers)) \
    X(int, elibOpenDevTools, (uint32_t browser)) /* headless: no window, 0 */ \
    X(void, elibCloseDevTools, (uint32_t browser)) \
    X(int, elibGetFocus, (uint32_t browser)) \
    X(void, elibFindText, (uint32_t browser, const char* text, int forward, int matchCase, int findNext)) \
    X(void, elibStopFinding, (uint32_t browser, int clearSelection)) \
    /* Applies to browsers started afterwards. */ \
    X(void, elibChangeProxy, (uint32_t browser, const char* proxy)) \
 \
    /* 32003 frame. command: "undo", "redo", "cut", "copy", "paste", "delete", "selectAll" */ \
    X(void, elibExecuteCmd, (uint32_t frame, const char* command)) \
    X(void, elibViewSource, (uint32_t frame)) \
    X(int, elibGetSource, (uint32_t frame, char* buffer, int size)) \
    X(int, elibGetText, (uint32_t frame, char* buffer, int size)) \
    X(void, elibLoadRequest, (uint32_t frame, uint32_t request)) \
    X(void, elibLoadURL, (uint32_t frame, const char* url)) \
    X(void, elibLoadString, (uint32_t frame, const char* html, const char* url)) \
    X(void, elibExecuteJavaScript, (uint32_t frame, const char* code, const char* url, int line)) \
    X(int, elibIsMain, (uint32_t frame)) \
    X(int, elibGetName, (uint32_t frame, char* buffer, int size)) \
    X(int, elibGetURL, (uint32_t frame, char* buffer, int size)) \
    /* Evaluates code in the frame and waits; *text receives a string handle for \
       elibGetString/elibFreeString. Non-zero when a value came back. */ \
    X(int, elibExecuteJavaScriptEx, (uint32_t frame, const char* code, uint32_t* text)) \
 \
    /* 32004 request */ \
    X(int, elibGetRequestURL, (uint32_t request, char* buffer, int size)) \
    X(int, elibGetRequestMethod, (uint32_t request, char* buffer, int size)) \
    X(int, elibGetRequestRefererUrl, (uint32_t request, char* buffer, int size)) \
    X(int, elibGetRequestResourceType, (uint32_t request)) \
    X(int, elibGetRequestHeader, (uint32_t request, const char* name, char* buffer, int size)) \
    X(void, elibSetRequestHeader, (uint32_t request, const char* name, const char* value)) \
    X(int, elibGetRequestPostData, (uint32_t request, void* buffer, int size)) \
    X(uint32_t, elibCreateRequest, (void)) \
    X(void, elibSetRequestReferer, (uint32_t request, const char* referrer)) \
    X(void, elibSetRequestAddress, (uint32_t request, const char* url, const char* method)) \
    X(void, elibSetRequestPostData, (uint32_t request, const void* bytes, int size)) \
 \
    /* 32007 script context. kind 0: *value receives the result as a 32-bit integer; \
       kind 1: *value receives a string handle. Non-zero when a value came back. */ \
    X(int, elibExecuteJavaScriptEx2, (uint32_t context, const char* code, int kind, uint32_t* value)) \
    X(int, elibGetString, (uint32_t text, char* buffer, int size)) \
    X(void, elibFreeString, (uint32_t text)) \
 \
    /* 32009 context-menu parameters */ \
    X(int, elibMmpGetXCoord, (uint32_t params)) \
    X(int, elibMmpGetYCoord, (uint32_t params)) \
    X(int, elibMmpGetTypeFlags, (uint32_t params)) \
    X(int, elibMmpGetLinkUrl, (uint32_t params, char* buffer, int size)) \
    X(int, elibMmpGetSelectionText, (uint32_t params, char* buffer, int size)) \
    X(int, elibMmpGetUnfilteredLinkUrl, (uint32_t params, char* buffer, int size)) \
    X(int, elibMmpGetSourceUrl, (uint32_t params, char* buffer, int size)) \
    X(int, elibMmpGetPageUrl, (uint32_t params, char* buffer, int size)) \
    X(int, elibMmpGetFrameUrl, (uint32_t params, char* buffer, int size)) \
    X(int, elibMmpGetFrameCharset, (uint32_t params, char* buffer, int size)) \
 \
    /* 32008 menu model; items are addressed by index from 0 */ \
    X(int, elibMmClear, (uint32_t menu)) \
    X(int, elibMmGetCount, (uint32_t menu)) \
    X(int, elibMmAddSeparator, (uint32_t menu)) \
    X(int, elibMmAddItem, (uint32_t menu, int commandId, const char* label)) \
    X(int, elibMmAddCheckItem, (uint32_t menu, int commandId, const char* label)) \
    X(int, elibMmAddRadioItem, (uint32_t menu, int commandId, const char* label, int groupId)) \
    X(void, elibMmAddSubMenu, (uint32_t menu, int commandId, const char* label, lvb_object* subMenu)) \
    X(int, elibMmRemove, (uint32_t menu, int index)) \
    X(int, elibMmGetLable, (uint32_t menu, int index, char* buffer, int size)) \
    X(int, elibMmSetLable, (uint32_t menu, int index, const char* label)) \
    X(int, elibMmGetType, (uint32_t menu, int index)) /* 0 none, 1 command, 2 check, 3 radio, 4 separator, 5 submenu */ \
    X(int, elibMmGetGroup, (uint32_t menu, int index)) \
    X(int, elibMmSetGroup, (uint32_t menu, int index, int groupId)) \
    X(void, elibMmGetSubMenu, (uint32_t menu, int index, lvb_object* subMenu)) \
    X(int, elibMmIsVisable, (uint32_t menu, int index)) \
    X(int, elibMmSetVisable, (uint32_t menu, int index, int visible)) \
    X(int, elibMmIsEnable, (uint32_t menu, int index)) \
    X(int, elibMmSetEnable, (uint32_t menu, int index, int enabled)) \
    X(int, elibMmIsChecked, (uint32_t menu, int index)) \
    X(int, elibMmSetCheck, (uint32_t menu, int index, int checked)) \
 \
    /* 32014 authentication callback, 32015 file-dialog callback */ \
    X(void, elibAuthCallbackContinue, (uint32_t callback, const char* user, const char* password)) \
    X(void, elibAuthCallbackCancel, (uint32_t callback)) \
    X(void, elibFileDialogCallbackContinue, (uint32_t callback, int selectedFilter, int fileList)) \
    X(void, elibFileDialogCallbackCancel, (uint32_t callback)) \
 \
    /* Web wallpapers get the host script interface that shared wallpapers expect \
       (wallpaperPropertyListener with the properties of the folder's project.json, pause \
       and resume, wallpaperRegisterAudioListener). For tests, the sound levels can come from \
       a generated source instead of the system's output, from the next capture start on: \
       source 0 the system (loopback on the default output; zeros without one), 1 as if no \
       loopback device existed (zeros), 2 a full-scale sine of leftHz / rightHz (0: silence) \
       on each channel. The statistics give the captures started since the bridge loaded and \
       the source running now (-1 none; 1 when the system offers no loopback). */ \
    X(void, lvbSetSoundSourceForTesting, (int source, int leftHz, int rightHz)) \
    X(int, lvbGetSoundStatistics, (int* capturesStarted, int* runningSource)) \
 \
    /* The wallpaper stands aside while nobody can see it. paused non-zero: the page stops \
       drawing (no more frames, the last one stays in the browser window) and is told it is \
       hidden: document.hidden becomes true, visibilitychange fires, requestAnimationFrame \
       callbacks and timers stop. Zero: it shows and runs again. Holds across navigations \
       until changed. Only sends; safe on any thread. Non-zero when the browser exists. */ \
    X(int, lvbSetWallpaperPaused, (uint32_t browser, int paused)) \
 \
    /* Mouse input for the page, at a point in the browser window's client pixels (the \
       page's own pixels). kind: LVB_MOUSE_*; button: the button pressed or released (for a \
       move, the first one held); buttons: those held, 1 left, 2 right, 4 middle (as the DOM's \
       MouseEvent.buttons); clicks: the click count of a press and its release (2 for the \
       second press of a double-click); delta: for the wheels, in Windows units (120 a notch, \
       positive away from the user or to the right). Only sends; safe on any thread. Non-zero \
       when it was sent. */ \
    X(int, lvbSendMouseEvent, (uint32_t browser, int kind, int x, int y, int button, int buttons, int clicks, int delta)) \
 \
    /* The user's value of one of a wallpaper's properties (those its project.json declares). \
       page: the wallpaper's page address as given to elibLoadURL; key and value are UTF-8, \
       the value JSON text (a number, true or false, a string; colours as "r g b" text). The \
       browser holds it for that wallpaper while the browser lives: each later load of the \
       wallpaper gets it in its first applyUserProperties call in place of project.json's \
       value, in the same shape. While the page shows that wallpaper it hears the change at \
       once: applyUserProperties with just that key (or in the first call, if that has not \
       come yet). Only sends; safe on any thread. Non-zero when the value was taken (a known \
       browser, a file address, a key, a value that is JSON). */ \
    X(int, lvbSetUserProperty, (uint32_t browser, const char* page, const char* key, const char* value)) \
 \
    /* For tests: the Unix path of a browser program to start instead of the one found, \
       and the frames the browser sent and those drawn since the browser was made. */ \
    X(void, lvbSetBrowserProgramForTesting, (const char* unixPath)) \
    X(int, elibGetFrameStatistics, (uint32_t browser, int* received, int* shown))

/* The engine's DLLs export what they declare here; everyone else only declares. */
#ifdef LVB_BUILDING_INSTALLER
#define LVB_INSTALLER_EXPORT __declspec(dllexport)
#else
#define LVB_INSTALLER_EXPORT
#endif
#ifdef LVB_BUILDING_BRIDGE
#define LVB_BRIDGE_EXPORT __declspec(dllexport)
#else
#define LVB_BRIDGE_EXPORT
#endif
#define LVB_DECLARE_INSTALLER_FUNCTION(result, name, parameters) LVB_INSTALLER_EXPORT result LVB_API name parameters;
#define LVB_DECLARE_BRIDGE_FUNCTION(result, name, parameters) LVB_BRIDGE_EXPORT result LVB_API name parameters;
LVB_INSTALLER_FUNCTIONS(LVB_DECLARE_INSTALLER_FUNCTION)
LVB_BRIDGE_FUNCTIONS(LVB_DECLARE_BRIDGE_FUNCTION)
#undef LVB_DECLARE_INSTALLER_FUNCTION
#undef LVB_DECLARE_BRIDGE_FUNCTION

#ifdef __cplusplus
}
#endif

#endif
