// A scripted stand-in for APlayerCaller.dll, for player tests that must choose when the
// engine's events arrive. It records every call as a line of text and fires the
// callbacks only when the test asks (Script_Fire*), on the caller's thread.
#include <windows.h>

#include <map>
#include <string>

#include "APlayerCaller.h"

namespace {
// Shared state of the exported functions. The log grows until Script_Reset empties it, while the
// callbacks stay through Script_Reset and APlayer_Destroy until the next APlayer_Create replaces
// them.
std::string g_log;
std::map<int, std::string> g_config;
// Holds the text behind the pointer APlayer_GetConfigA returns. The next call that finds an option
// overwrites it, so a caller must copy the text before asking again.
std::string g_text;
APlayerProgressCallback g_progress;
APlayerStatusCallback g_status;
APlayerReadyCallback g_ready;
APlayerCodecMissingCallback g_codecMissing;
int g_openResult = 1;
constexpr int kHandle = 0x5151;

void Log(const std::string& line) { g_log += line + "\n"; }

// The settings file beside the test program, as it is at the moment of the call.
std::string SettingAtCall(const char* key) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string ini(path);
    // Cuts the program's name off at the last backslash, so C:\t\player.exe leads to
    // C:\t\Settings.ini.
    ini = ini.substr(0, ini.find_last_of('\\')) + "\\Settings.ini";
    char value[1024] = {};
    // A file or key that isn't there gives an empty value, and a value over 1023 characters is cut
    // to fit.
    GetPrivateProfileStringA("Catalog", key, "", value, sizeof value, ini.c_str());
    return value;
}
}  // namespace

extern "C" {

int __stdcall APlayer_Create(HWND parent, int x, int y, int width, int height, APlayerProgressCallback onProgress,
                             APlayerStatusCallback onStatus, APlayerReadyCallback onReady, int reserved1, int reserved2,
                             int reserved3, APlayerCodecMissingCallback onCodecMissing, int reserved4) {
    g_progress = onProgress;
    g_status = onStatus;
    g_ready = onReady;
    g_codecMissing = onCodecMissing;
    // The reserved arguments are joined with OR into one number: 0 shows that all four were zero,
    // while 0, 4, 0, 1 would show as 5.
    Log("Create " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
        std::to_string(height) + " " + std::to_string(reserved1 | reserved2 | reserved3 | reserved4) +
        (parent ? " parent" : " noparent"));
    return kHandle;
}
int __stdcall APlayer_Destroy(int h) { Log("Destroy " + std::to_string(h)); return 1; }
// Reads the settings while the caller waits, so the log shows whether the program had written them
// before it asked for the file to be opened.
int __stdcall APlayer_OpenA(int h, const char* path) {
    // \x01 separates what the settings held when the engine was asked.
    Log("OpenA " + std::to_string(h) + " " + path + " catalog=" + SettingAtCall("Catalog") +
        " mode=" + SettingAtCall("\xB6\xAF\xCC\xAC\xB1\xDA\xD6\xBD"));
    return g_openResult;
}
int __stdcall APlayer_Close(int h) { Log("Close " + std::to_string(h)); return 1; }
int __stdcall APlayer_Play(int h) { Log("Play " + std::to_string(h)); return 1; }
int __stdcall APlayer_Pause(int h) { Log("Pause " + std::to_string(h)); return 1; }
int __stdcall APlayer_SetVolume(int h, int v) { Log("SetVolume " + std::to_string(h) + " " + std::to_string(v)); return 1; }
int __stdcall APlayer_GetVolume(int) { return 0; }
int __stdcall APlayer_SetConfigA(int h, int option, const char* value) {
    Log("SetConfigA " + std::to_string(h) + " " + std::to_string(option) + " " + (value ? value : "(null)"));
    g_config[option] = value ? value : "";
    return 1;
}
// Null means the option has not been set since the last reset. One set to null comes back as an
// empty string, because APlayer_SetConfigA stores it so.
const char* __stdcall APlayer_GetConfigA(int, int option) {
    auto found = g_config.find(option);
    if (found == g_config.end()) return nullptr;
    g_text = found->second;
    return g_text.c_str();
}
const char* __stdcall APlayer_GetVersion(int) { return nullptr; }
HWND __stdcall APlayer_GetWindow(int) { return nullptr; }
int __stdcall APlayer_GetBufferProgress(int) { return 0; }
int __stdcall APlayer_GetDuration(int h) { Log("GetDuration " + std::to_string(h)); return 1234; }
int __stdcall APlayer_GetPosition(int) { return 0; }
int __stdcall APlayer_SetPosition(int, int) { return 0; }
int __stdcall APlayer_IsSeeking(int) { return 0; }
int __stdcall APlayer_GetState(int) { return 0; }
int __stdcall APlayer_GetVideoWidth(int) { return 0; }
int __stdcall APlayer_GetVideoHeight(int) { return 0; }

// Test controls.
const char* __stdcall Script_Log() { return g_log.c_str(); }
// Starts a test afresh with a chosen APlayer_OpenA result. A pointer taken from Script_Log earlier
// must not be read after this.
void __stdcall Script_Reset(int openResult) {
    g_log.clear();
    g_config.clear();
    g_openResult = openResult;
}
// Plants an option's value without a log line, so the log keeps just the player's own calls.
void __stdcall Script_SetConfig(int option, const char* value) { g_config[option] = value; }
// Firing before APlayer_Create, or with a null callback registered, does nothing.
void __stdcall Script_FireProgress(int a, int b, int c) { if (g_progress) g_progress(a, b, c); }
void __stdcall Script_FireStatus(int a, int b) { if (g_status) g_status(a, b); }
void __stdcall Script_FireReady() { if (g_ready) g_ready(); }
void __stdcall Script_FireCodecMissing(const char* name) { if (g_codecMissing) g_codecMissing(name); }

}  // extern "C"
