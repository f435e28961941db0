#pragma once
// One engine instance: the display, a hidden message window on the creating thread
// (every callback is made from there), and the open file: played by FFmpeg in-process, or
// by a DirectShow graph when FFmpeg cannot open it or has no decoder for its video.
#include <windows.h>
#include <dshow.h>

#include <map>
#include <memory>
#include <string>

#include "APlayerCaller.h"
#include "FrameDisplay.h"
#include "MediaPipeline.h"
#include "VideoRenderer.h"
#include "base/Handles.h"

namespace lv::video {

struct Callbacks {
    APlayerProgressCallback progress = nullptr;
    APlayerStatusCallback status = nullptr;
    APlayerReadyCallback ready = nullptr;
    APlayerCodecMissingCallback codecMissing = nullptr;
};

class PlayerInstance {
public:
    explicit PlayerInstance(const Callbacks& callbacks);
    ~PlayerInstance();
    PlayerInstance(const PlayerInstance&) = delete;
    PlayerInstance& operator=(const PlayerInstance&) = delete;

    bool Create(HWND parent, int x, int y, int width, int height);

    int Open(const char* path);
    void Close();
    int Play();
    int Pause();
    int SetVolume(int volume);
    int Volume() const { return volume_; }
    int SetConfig(int option, const char* value);
    const char* Config(int option);
    const char* Version();
    HWND Window() const { return display_.window(); }
    int BufferProgress() const { return pipeline_ || graph_ ? 100 : 0; }
    int DurationMs();
    int PositionMs();
    int SetPositionMs(int position);
    int State() const { return state_; }
    SIZE VideoSize();
    int AddDisplay(HWND parent, int x, int y, int width, int height) {
        return display_.AddMirror(parent, x, y, width, height);
    }
    bool RemoveDisplay(int id) { return display_.RemoveMirror(id); }

private:
    static LRESULT CALLBACK MessageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnGraphEvents();
    void OnEndOfFile();
    void OnPipelineEnd(WPARAM generation);
    void OnFirstFrameShown(WPARAM generation);
    void OnReady(WPARAM generation);
    void OnCodecMissing(WPARAM generation);
    void OnProgressTimer();

    // 1 when FFmpeg plays the file; 0 when it cannot (codecName: the video it cannot decode).
    int OpenWithFFmpeg(const std::wstring& path, std::string* codecName);
    int OpenWithDirectShow(const char* path, const std::wstring& widePath, const std::string& codecName);
    void Started();
    // Builds the graph for path: our renderer connected first, every other stream rendered.
    // withCodecFolder adds the codecs folder's filters first.
    HRESULT BuildGraph(const std::wstring& path, bool withCodecFolder, bool* anythingRendered);
    void ReleaseGraph();
    void ApplyVolume();
    bool LoopsAtEnd();

    ComApartment com_;
    Callbacks callbacks_;
    FrameDisplay display_;
    UniqueHwnd messageWindow_;

    std::unique_ptr<MediaPipeline> pipeline_;
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IMediaControl> control_;
    ComPtr<IMediaEventEx> events_;
    ComPtr<IMediaSeeking> seeking_;
    ComPtr<IBasicAudio> audio_;
    ComPtr<VideoRenderer> renderer_;  // while a graph exists

    WPARAM generation_ = 0;  // bumps on every open/close so stale posts are dropped
    bool readyDelivered_ = false;
    bool firstFramePending_ = false;
    std::string missingCodec_;
    int state_ = APLAYER_STATE_IDLE;
    int volume_ = 100;
    std::map<int, std::string> config_;
    std::string returnedText_;
};

}  // namespace lv::video
