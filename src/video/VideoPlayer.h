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

class VideoPlayer;

// Shared by all players, in this order. Every entry after the first two passes the
// engine handle as the engine function's first argument and returns its result.
struct VideoPlayerOperations {
    void (*release)(VideoPlayer& self);
    void (*copy)(VideoPlayer& target, const VideoPlayer& source);
    int (*create)(VideoPlayer& self, HWND parent, int x, int y, int width, int height,
                  engine::NotifyCallback event1, engine::StatusCallback event2, engine::ReadyCallback event3, int zero1,
                  int zero2, int zero3, engine::CodecMissingCallback event4, int zero4);
    int (*destroy)(VideoPlayer& self);
    int (*close)(VideoPlayer& self);
    HWND (*getWindow)(VideoPlayer& self);
    int (*getBufferProgress)(VideoPlayer& self);
    std::optional<std::string> (*getConfig)(VideoPlayer& self, int option);
    int (*setConfig)(VideoPlayer& self, int option, const char* value);
    int (*getDuration)(VideoPlayer& self);
    int (*getPosition)(VideoPlayer& self);
    int (*getState)(VideoPlayer& self);
    std::optional<std::string> (*getVersion)(VideoPlayer& self);
    int (*getVideoHeight)(VideoPlayer& self);
    int (*getVideoWidth)(VideoPlayer& self);
    int (*getVolume)(VideoPlayer& self);
    int (*setVolume)(VideoPlayer& self, int volume);
    int (*isSeeking)(VideoPlayer& self);
    int (*setPosition)(VideoPlayer& self, int position);
    int (*open)(VideoPlayer& self, const std::string& path);
    int (*pause)(VideoPlayer& self);
    int (*play)(VideoPlayer& self);
    int (*enableOptionGroup)(VideoPlayer& self, const std::string& text, int a, int b);
    int (*disableOptionGroup)(VideoPlayer& self);
};

extern const VideoPlayerOperations kVideoPlayerOperations;

class VideoPlayer {
public:
    VideoPlayer() = default;
    // Copies both fields; the engine instance is not duplicated.
    VideoPlayer(const VideoPlayer& other) { other.operations_->copy(*this, other); }
    VideoPlayer& operator=(const VideoPlayer& other) {
        other.operations_->copy(*this, other);
        return *this;
    }

    // Releasing does nothing to the engine instance: only Destroy ends it.
    void Release() { operations_->release(*this); }
    // Creates the engine instance on parent with the player's four event handlers.
    int Create(HWND parent, int x, int y, int width, int height);
    int Destroy() { return operations_->destroy(*this); }
    int Close() { return operations_->close(*this); }
    HWND GetWindow() { return operations_->getWindow(*this); }
    int GetBufferProgress() { return operations_->getBufferProgress(*this); }
    std::optional<std::string> GetConfig(int option) { return operations_->getConfig(*this, option); }
    int SetConfig(int option, const char* value) { return operations_->setConfig(*this, option, value); }
    int GetDuration() { return operations_->getDuration(*this); }
    int GetPosition() { return operations_->getPosition(*this); }
    int GetState() { return operations_->getState(*this); }
    std::optional<std::string> GetVersion() { return operations_->getVersion(*this); }
    int GetVideoHeight() { return operations_->getVideoHeight(*this); }
    int GetVideoWidth() { return operations_->getVideoWidth(*this); }
    int GetVolume() { return operations_->getVolume(*this); }
    int SetVolume(int volume) { return operations_->setVolume(*this, volume); }
    int IsSeeking() { return operations_->isSeeking(*this); }
    int SetPosition(int position) { return operations_->setPosition(*this, position); }
    // Records the video (CurrentVideoPath, settings), shows the video surface, empties
    // the browser page, then asks the engine; returns the engine's result.
    int Open(const std::string& path) { return operations_->open(*this, path); }
    int Pause() { return operations_->pause(*this); }
    int Play() { return operations_->play(*this); }
    int EnableOptionGroup(const std::string& text, int a, int b) {
        return operations_->enableOptionGroup(*this, text, a, b);
    }
    int DisableOptionGroup() { return operations_->disableOptionGroup(*this); }

    int engineHandle() const { return engineHandle_; }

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
    friend struct VideoPlayerAccess;
    const VideoPlayerOperations* operations_ = &kVideoPlayerOperations;
    int engineHandle_ = 0;
    bool standingAside_ = false;
    bool pausedByUser_ = false;
    std::function<void()> postponed_;
};

// What the player does outside the video engine. The program hands these in at
// start-up, before the first Open; an action left unset does nothing.
struct VideoPlayerActions {
    void (*showVideoSurface)() = nullptr;  // "外形框2" visible
    void (*showHostWindow)() = nullptr;    // HostWindow visible
    void (*clearWebPage)() = nullptr;      // the browser's page emptied
    void (*writeSetting)(const char* key, const char* value) = nullptr;  // one key of Settings.ini
    int (*volumeSliderPosition)() = nullptr;  // the panel's slider "音量" now, 0 to 100
};
void SetVideoPlayerActions(const VideoPlayerActions& actions);

// The path of the last video opened; empty until the first Open.
std::string& CurrentVideoPath();

// The four engine event handlers given to the engine by Create, in argument order.
// They act on the player whose Create ran last and run on the user-interface thread.
void __stdcall OnPlayerNotify(int first, int second, int third);
void __stdcall OnPlayerStatus(int first, int second);
void __stdcall OnPlayerReady();
void __stdcall OnCodecMissing(const char* name);

// The codec-pack download address opened when a decoder is missing.
extern const char kCodecPackUrl[];

}  // namespace lv
