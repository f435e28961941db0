#pragma once
// The video wallpaper player: the one object through which the program plays videos.
// It wraps one instance of the video engine, whose display lies on the host window's
// video surface "外形框2", and does the program's own work around playback.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "video/VideoEngine.h"

namespace lv {

// What the player does outside the video engine, handed in by whoever makes the player
// and outliving it. All run on the user-interface thread.
class VideoPlayerActions {
public:
    virtual void ShowVideoSurface() = 0;  // "外形框2" visible
    virtual void ShowHostWindow() = 0;    // HostWindow visible
    virtual void ClearWebPage() = 0;      // the browser's page emptied
    virtual void WriteSetting(const char* key, const char* value) = 0;  // one key of Settings.ini
    virtual int VolumeSliderPosition() = 0;  // the panel's slider "音量" now, 0 to 100

protected:
    ~VideoPlayerActions() = default;
};

class VideoPlayer {
public:
    explicit VideoPlayer(VideoPlayerActions& actions) : actions_(&actions) {}
    // Does nothing to the engine instance (only Destroy ends it); its events reach no one.
    ~VideoPlayer();
    // The moved-to player takes the engine handle and the engine's events with it.
    VideoPlayer(VideoPlayer&& other) noexcept;
    VideoPlayer& operator=(VideoPlayer&& other) noexcept;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Creates the engine instance on parent with the player's four event handlers; from
    // then on this player receives the engine's events.
    int Create(HWND parent, int x, int y, int width, int height);
    int Destroy() { return engine::APlayer_Destroy(engineHandle_); }
    int Close() { return engine::APlayer_Close(engineHandle_); }
    HWND GetWindow() { return engine::APlayer_GetWindow(engineHandle_); }
    int GetBufferProgress() { return engine::APlayer_GetBufferProgress(engineHandle_); }
    // Copies of the engine's texts; nothing when it gives none.
    std::optional<std::string> GetConfig(int option);
    int SetConfig(int option, const char* value) { return engine::APlayer_SetConfigA(engineHandle_, option, value); }
    int GetDuration() { return engine::APlayer_GetDuration(engineHandle_); }
    int GetPosition() { return engine::APlayer_GetPosition(engineHandle_); }
    int GetState() { return engine::APlayer_GetState(engineHandle_); }
    std::optional<std::string> GetVersion();
    int GetVideoHeight() { return engine::APlayer_GetVideoHeight(engineHandle_); }
    int GetVideoWidth() { return engine::APlayer_GetVideoWidth(engineHandle_); }
    int GetVolume() { return engine::APlayer_GetVolume(engineHandle_); }
    int SetVolume(int volume) { return engine::APlayer_SetVolume(engineHandle_, volume); }
    int IsSeeking() { return engine::APlayer_IsSeeking(engineHandle_); }
    int SetPosition(int position) { return engine::APlayer_SetPosition(engineHandle_, position); }
    // Records the video (currentVideoPath, settings), shows the video surface, empties
    // the browser page, then asks the engine; returns the engine's result.
    int Open(const std::string& path);
    int Pause();
    int Play();
    // With option 601 at "1": sets 602 "1", 606 a, 607 b, 612 text and returns 1; else 0.
    int EnableOptionGroup(const std::string& text, int a, int b);
    int DisableOptionGroup() { return SetConfig(APLAYER_OPTION_GROUP_ENABLED, "0"); }

    int engineHandle() const { return engineHandle_; }
    // The path of the last video opened; empty until the first Open.
    const std::string& currentVideoPath() const { return currentVideoPath_; }

    // While nobody can see the wallpaper the video holds its current frame; afterwards it
    // plays on, unless the user paused it. A video opened meanwhile waits too.
    void SetStandingAside(bool standAside);
    bool standingAside() const { return standingAside_; }
    // While standing aside: keeps action (a later one replaces it) to run once the
    // wallpaper shows again and returns true; otherwise returns false. Rotation uses it so
    // that no video is opened that nobody can see.
    bool PostponeWhileStandingAside(std::function<void()> action);
    bool pausedByUser() const { return pausedByUser_; }

private:
    // The engine's callbacks carry no context: they reach the player whose Create ran last
    // and that still lives (eventTarget_), on the user-interface thread.
    static void __stdcall EngineNotify(int positionMs, int durationMs, int state);
    static void __stdcall EngineStatus(int state, int error);
    static void __stdcall EngineReady();
    static void __stdcall EngineCodecMissing(const char* name);
    static VideoPlayer* eventTarget_;

    void OnPlayerStatus(int first, int second);
    void OnPlayerReady();
    void OnCodecMissing(const char* name);

    VideoPlayerActions* actions_;
    int engineHandle_ = 0;
    std::string currentVideoPath_;
    bool standingAside_ = false;
    bool pausedByUser_ = false;
    std::function<void()> postponed_;
};

// The codec-pack download address opened when a decoder is missing.
extern const char kCodecPackUrl[];

}  // namespace lv
