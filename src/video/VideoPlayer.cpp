#include "video/VideoPlayer.h"

#include <shellapi.h>

#include "base/Log.h"

#ifndef LUMIVANE_CODEC_PACK_URL
#error "LUMIVANE_CODEC_PACK_URL must be defined by the build"
#endif

namespace lv {

const char kCodecPackUrl[] = LUMIVANE_CODEC_PACK_URL;

struct VideoPlayerAccess {
    static int& Handle(VideoPlayer& player) { return player.engineHandle_; }
    static bool& PausedByUser(VideoPlayer& player) { return player.pausedByUser_; }
    static const VideoPlayerOperations*& Operations(VideoPlayer& player) { return player.operations_; }
};

namespace {

VideoPlayer* g_eventPlayer = nullptr;
VideoPlayerActions g_actions;

void ShowVideoSurface() {
    if (g_actions.showVideoSurface) g_actions.showVideoSurface();
}
void ShowHostWindow() {
    if (g_actions.showHostWindow) g_actions.showHostWindow();
}
void ClearWebPage() {
    if (g_actions.clearWebPage) g_actions.clearWebPage();
}
void WriteSetting(const char* key, const char* value) {
    if (g_actions.writeSetting) g_actions.writeSetting(key, value);
}

int H(VideoPlayer& self) { return VideoPlayerAccess::Handle(self); }

std::optional<std::string> CopyText(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

void Release(VideoPlayer&) {}

void Copy(VideoPlayer& target, const VideoPlayer& source) {
    auto& from = const_cast<VideoPlayer&>(source);
    VideoPlayerAccess::Operations(target) = VideoPlayerAccess::Operations(from);
    VideoPlayerAccess::Handle(target) = VideoPlayerAccess::Handle(from);
}

int Create(VideoPlayer& self, HWND parent, int x, int y, int width, int height, engine::NotifyCallback event1,
           engine::StatusCallback event2, engine::ReadyCallback event3, int zero1, int zero2, int zero3,
           engine::CodecMissingCallback event4, int zero4) {
    g_eventPlayer = &self;
    VideoPlayerAccess::Handle(self) = engine::APlayer_Create(parent, x, y, width, height, event1, event2, event3,
                                                             zero1, zero2, zero3, event4, zero4);
    if (!VideoPlayerAccess::Handle(self))
        LV_LOG_ERROR("APlayer_Create on window %p (%dx%d) gave no instance", static_cast<void*>(parent), width,
                     height);
    return VideoPlayerAccess::Handle(self);
}

int Destroy(VideoPlayer& self) { return engine::APlayer_Destroy(H(self)); }
int Close(VideoPlayer& self) { return engine::APlayer_Close(H(self)); }
HWND GetWindow(VideoPlayer& self) { return engine::APlayer_GetWindow(H(self)); }
int GetBufferProgress(VideoPlayer& self) { return engine::APlayer_GetBufferProgress(H(self)); }
std::optional<std::string> GetConfig(VideoPlayer& self, int option) {
    return CopyText(engine::APlayer_GetConfigA(H(self), option));
}
int SetConfig(VideoPlayer& self, int option, const char* value) {
    return engine::APlayer_SetConfigA(H(self), option, value);
}
int GetDuration(VideoPlayer& self) { return engine::APlayer_GetDuration(H(self)); }
int GetPosition(VideoPlayer& self) { return engine::APlayer_GetPosition(H(self)); }
int GetState(VideoPlayer& self) { return engine::APlayer_GetState(H(self)); }
std::optional<std::string> GetVersion(VideoPlayer& self) { return CopyText(engine::APlayer_GetVersion(H(self))); }
int GetVideoHeight(VideoPlayer& self) { return engine::APlayer_GetVideoHeight(H(self)); }
int GetVideoWidth(VideoPlayer& self) { return engine::APlayer_GetVideoWidth(H(self)); }
int GetVolume(VideoPlayer& self) { return engine::APlayer_GetVolume(H(self)); }
int SetVolume(VideoPlayer& self, int volume) { return engine::APlayer_SetVolume(H(self), volume); }
int IsSeeking(VideoPlayer& self) { return engine::APlayer_IsSeeking(H(self)); }
int SetPosition(VideoPlayer& self, int position) { return engine::APlayer_SetPosition(H(self), position); }

int Open(VideoPlayer& self, const std::string& path) {
    CurrentVideoPath() = path;
    ShowVideoSurface();
    ClearWebPage();
    // Written before the engine is asked, so the settings name the video even when it fails.
    WriteSetting("Catalog", CurrentVideoPath().c_str());
    WriteSetting("动态壁纸", "1");
    // The engine starts a file by itself, whatever the last one was doing.
    VideoPlayerAccess::PausedByUser(self) = false;
    int result = engine::APlayer_OpenA(H(self), CurrentVideoPath().c_str());
    if (result != 0) ShowHostWindow();
    else LV_LOG_ERROR("the video engine cannot open %s", CurrentVideoPath().c_str());
    return result;
}

int Pause(VideoPlayer& self) {
    VideoPlayerAccess::PausedByUser(self) = true;
    return engine::APlayer_Pause(H(self));
}

// While standing aside the user's play is remembered and carried out afterwards.
int Play(VideoPlayer& self) {
    VideoPlayerAccess::PausedByUser(self) = false;
    if (self.standingAside()) return 1;
    return engine::APlayer_Play(H(self));
}

int EnableOptionGroup(VideoPlayer& self, const std::string& text, int a, int b) {
    if (self.GetConfig(APLAYER_OPTION_GROUP_AVAILABLE) != std::optional<std::string>("1")) return 0;
    self.SetConfig(APLAYER_OPTION_GROUP_ENABLED, "1");
    self.SetConfig(APLAYER_OPTION_GROUP_FIRST, std::to_string(a).c_str());
    self.SetConfig(APLAYER_OPTION_GROUP_SECOND, std::to_string(b).c_str());
    self.SetConfig(APLAYER_OPTION_GROUP_TEXT, text.c_str());
    return 1;
}

int DisableOptionGroup(VideoPlayer& self) { return self.SetConfig(APLAYER_OPTION_GROUP_ENABLED, "0"); }

}  // namespace

const VideoPlayerOperations kVideoPlayerOperations = {
    Release,     Copy,         Create,         Destroy,        Close,          GetWindow,
    GetBufferProgress,         GetConfig,      SetConfig,      GetDuration,    GetPosition,
    GetState,    GetVersion,   GetVideoHeight, GetVideoWidth,  GetVolume,      SetVolume,
    IsSeeking,   SetPosition,  Open,           Pause,          Play,           EnableOptionGroup,
    DisableOptionGroup,
};

void SetVideoPlayerActions(const VideoPlayerActions& actions) { g_actions = actions; }

int VideoPlayer::Create(HWND parent, int x, int y, int width, int height) {
    return operations_->create(*this, parent, x, y, width, height, OnPlayerNotify, OnPlayerStatus, OnPlayerReady, 0,
                               0, 0, OnCodecMissing, 0);
}

void VideoPlayer::SetStandingAside(bool standAside) {
    if (standAside == standingAside_) return;
    standingAside_ = standAside;
    if (!pausedByUser_ && engineHandle_ != 0) {
        const int state = GetState();
        if (standAside && state == APLAYER_STATE_PLAYING) engine::APlayer_Pause(engineHandle_);
        else if (!standAside && state == APLAYER_STATE_PAUSED) engine::APlayer_Play(engineHandle_);
    }
    if (standAside || !postponed_) return;
    auto postponed = std::move(postponed_);
    postponed_ = nullptr;
    postponed();
}

bool VideoPlayer::PostponeWhileStandingAside(std::function<void()> action) {
    if (!standingAside_) return false;
    postponed_ = std::move(action);
    return true;
}

std::string& CurrentVideoPath() {
    static std::string path;
    return path;
}

void __stdcall OnPlayerNotify(int, int, int) {}

void __stdcall OnPlayerStatus(int first, int second) {
    if (second == 0) ShowHostWindow();
    else LV_LOG_ERROR("video engine error %d (state %d) playing %s", second, first, CurrentVideoPath().c_str());
}

void __stdcall OnPlayerReady() {
    if (!g_eventPlayer) return;
    // The slider as it is now, not the saved volume.
    if (g_actions.volumeSliderPosition) g_eventPlayer->SetVolume(g_actions.volumeSliderPosition());
    g_eventPlayer->SetConfig(APLAYER_OPTION_LOOP, "1");
    // Opened while nobody can see it: hold the first frame.
    if (g_eventPlayer->standingAside()) engine::APlayer_Pause(g_eventPlayer->engineHandle());
}

void __stdcall OnCodecMissing(const char* name) {
    LV_LOG_ERROR("missing video decoder %s for %s", name ? name : "(unnamed)", CurrentVideoPath().c_str());
    std::string text = std::string("缺少解码器") + (name ? name : "") + "\r\n" + "请下载后解压到codecs目录!";
    MessageBoxA(nullptr, text.c_str(), "信息：", MB_OK | MB_TASKMODAL);
    HINSTANCE opened = ShellExecuteA(nullptr, "open", kCodecPackUrl, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(opened) <= 32)
        LV_LOG_ERROR_CODE(reinterpret_cast<INT_PTR>(opened), "ShellExecute open %s", kCodecPackUrl);
    if (g_eventPlayer) g_eventPlayer->Close();
    ShowHostWindow();
}

}  // namespace lv
