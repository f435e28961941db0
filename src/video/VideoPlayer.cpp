/*
 * Drives one engine instance through its int handle and turns the engine's static callbacks into
 * calls on a player object. Open records the path, prepares the screen through VideoPlayerActions
 * and asks the engine; the ready event then sets volume and looping. Two flags decide whether the
 * video may run: pausedByUser_ for the user's wish and standingAside_ for visibility. Keeping them
 * apart lets playback resume by itself only when the user did not pause it.
 */
#include "video/VideoPlayer.h"

#include <shellapi.h>

#include <utility>

#include "base/Log.h"

#ifndef LUMIVANE_CODEC_PACK_URL
#error "LUMIVANE_CODEC_PACK_URL must be defined by the build"
#endif

namespace lv {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this translation unit.
const char kCodecPackUrl[] = LUMIVANE_CODEC_PACK_URL;

VideoPlayer* VideoPlayer::eventTarget_ = nullptr;

namespace {

// Null and empty text stay distinct: null gives nullopt, while "" gives an optional holding an
// empty string.
std::optional<std::string> CopyText(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

}  // namespace

// The test keeps a moved-from or superseded player from cutting off the events of the player that
// now receives them.
VideoPlayer::~VideoPlayer() {
    if (eventTarget_ == this) eventTarget_ = nullptr;
}

VideoPlayer::VideoPlayer(VideoPlayer&& other) noexcept
    : actions_(other.actions_), engineHandle_(std::exchange(other.engineHandle_, 0)),
      currentVideoPath_(std::move(other.currentVideoPath_)), standingAside_(other.standingAside_),
      pausedByUser_(other.pausedByUser_), postponed_(std::move(other.postponed_)) {
    // A moved-from std::function has an unspecified value, so it is emptied here; otherwise the
    // old player might run the action as well.
    other.postponed_ = nullptr;
    if (eventTarget_ == &other) eventTarget_ = this;
}

VideoPlayer& VideoPlayer::operator=(VideoPlayer&& other) noexcept {
    // Without this return, self-assignment would clear eventTarget_ and drop the postponed action.
    if (this == &other) return *this;
    if (eventTarget_ == this) eventTarget_ = nullptr;
    actions_ = other.actions_;
    engineHandle_ = std::exchange(other.engineHandle_, 0);
    currentVideoPath_ = std::move(other.currentVideoPath_);
    standingAside_ = other.standingAside_;
    pausedByUser_ = other.pausedByUser_;
    postponed_ = std::move(other.postponed_);
    other.postponed_ = nullptr;
    if (eventTarget_ == &other) eventTarget_ = this;
    return *this;
}

int VideoPlayer::Create(HWND parent, int x, int y, int width, int height) {
    // Set before the engine call, so an event raised during creation already finds this player.
    eventTarget_ = this;
    engineHandle_ = engine::APlayer_Create(parent, x, y, width, height, EngineNotify, EngineStatus, EngineReady,
                                           0, 0, 0, EngineCodecMissing, 0);
    if (!engineHandle_)
        LV_LOG_ERROR("APlayer_Create on window %p (%dx%d) gave no instance", static_cast<void*>(parent), width,
                     height);
    return engineHandle_;
}

std::optional<std::string> VideoPlayer::GetConfig(int option) {
    return CopyText(engine::APlayer_GetConfigA(engineHandle_, option));
}

std::optional<std::string> VideoPlayer::GetVersion() { return CopyText(engine::APlayer_GetVersion(engineHandle_)); }

int VideoPlayer::Open(const std::string& path) {
    currentVideoPath_ = path;
    actions_->ShowVideoSurface();
    actions_->ClearWebPage();
    // Written before the engine is asked, so the settings name the video even when it fails.
    actions_->WriteSetting("Catalog", currentVideoPath_.c_str());
    actions_->WriteSetting("动态壁纸", "1");
    // The engine starts a file by itself, whatever the last one was doing.
    pausedByUser_ = false;
    int result = engine::APlayer_OpenA(engineHandle_, currentVideoPath_.c_str());
    if (result != 0) actions_->ShowHostWindow();
    else LV_LOG_ERROR("the video engine cannot open %s", currentVideoPath_.c_str());
    return result;
}

// The flag is set whatever the engine answers, and it stops SetStandingAside from resuming the
// video.
int VideoPlayer::Pause() {
    pausedByUser_ = true;
    return engine::APlayer_Pause(engineHandle_);
}

// While standing aside the user's play is remembered and carried out afterwards.
int VideoPlayer::Play() {
    pausedByUser_ = false;
    if (standingAside_) return 1;
    return engine::APlayer_Play(engineHandle_);
}

// EnableOptionGroup("x", 3, 5) writes "1", "3", "5" and "x" in that order. A missing answer
// compares unequal to "1" and so gives 0 as well. The returned 1 says the group was available; the
// results of the writes are not looked at.
int VideoPlayer::EnableOptionGroup(const std::string& text, int a, int b) {
    if (GetConfig(APLAYER_OPTION_GROUP_AVAILABLE) != std::optional<std::string>("1")) return 0;
    SetConfig(APLAYER_OPTION_GROUP_ENABLED, "1");
    SetConfig(APLAYER_OPTION_GROUP_FIRST, std::to_string(a).c_str());
    SetConfig(APLAYER_OPTION_GROUP_SECOND, std::to_string(b).c_str());
    SetConfig(APLAYER_OPTION_GROUP_TEXT, text.c_str());
    return 1;
}

void VideoPlayer::SetStandingAside(bool standAside) {
    if (standAside == standingAside_) return;
    standingAside_ = standAside;
    if (!pausedByUser_ && engineHandle_ != 0) {
        const int state = GetState();
        // Only a change between playing and paused is made here. A video still opening is in
        // neither state and is held by OnPlayerReady instead.
        if (standAside && state == APLAYER_STATE_PLAYING) engine::APlayer_Pause(engineHandle_);
        else if (!standAside && state == APLAYER_STATE_PAUSED) engine::APlayer_Play(engineHandle_);
    }
    if (standAside || !postponed_) return;
    // The slot is emptied before the action runs, so the action cannot be run twice even if it
    // calls back into this player.
    auto postponed = std::move(postponed_);
    postponed_ = nullptr;
    postponed();
}

// On false the action is not kept, so the caller has to carry it out itself.
bool VideoPlayer::PostponeWhileStandingAside(std::function<void()> action) {
    if (!standingAside_) return false;
    postponed_ = std::move(action);
    return true;
}

// Progress: the program shows none.
void __stdcall VideoPlayer::EngineNotify(int, int, int) {}

// Called from inside the engine: nothing may be thrown back into it.
void __stdcall VideoPlayer::EngineStatus(int state, int error) {
    try {
        if (eventTarget_) eventTarget_->OnPlayerStatus(state, error);
    }
    LV_CATCH_LOG()
}

void __stdcall VideoPlayer::EngineReady() {
    try {
        if (eventTarget_) eventTarget_->OnPlayerReady();
    }
    LV_CATCH_LOG()
}

void __stdcall VideoPlayer::EngineCodecMissing(const char* name) {
    try {
        if (eventTarget_) eventTarget_->OnCodecMissing(name);
    }
    LV_CATCH_LOG()
}

void VideoPlayer::OnPlayerStatus(int first, int second) {
    if (second == 0) actions_->ShowHostWindow();
    else LV_LOG_ERROR("video engine error %d (state %d) playing %s", second, first, currentVideoPath_.c_str());
}

// The pause goes straight to the engine, not through Pause(), so pausedByUser_ stays false and
// SetStandingAside(false) can start the video.
void VideoPlayer::OnPlayerReady() {
    // The slider as it is now, not the saved volume.
    SetVolume(actions_->VolumeSliderPosition());
    SetConfig(APLAYER_OPTION_LOOP, "1");
    // Opened while nobody can see it: hold the first frame.
    if (standingAside_) engine::APlayer_Pause(engineHandle_);
}

// The message box blocks, so the engine's callback does not return until the user dismisses it;
// only then are the page opened and the video closed.
void VideoPlayer::OnCodecMissing(const char* name) {
    LV_LOG_ERROR("missing video decoder %s for %s", name ? name : "(unnamed)", currentVideoPath_.c_str());
    std::string text = std::string("缺少解码器") + (name ? name : "") + "\r\n" + "请下载后解压到codecs目录!";
    MessageBoxA(nullptr, text.c_str(), "信息：", MB_OK | MB_TASKMODAL);
    HINSTANCE opened = ShellExecuteA(nullptr, "open", kCodecPackUrl, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32; smaller values are error codes.
    if (reinterpret_cast<INT_PTR>(opened) <= 32)
        LV_LOG_ERROR_CODE(reinterpret_cast<INT_PTR>(opened), "ShellExecute open %s", kCodecPackUrl);
    Close();
    actions_->ShowHostWindow();
}

}  // namespace lv
