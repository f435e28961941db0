/*
 * Plays one file at a time into a display window, through the FFmpeg pipeline if that can open it
 * and otherwise through a DirectShow graph. Open closes the previous file, picks the path and ends
 * in Started; play, pause, seek, volume and position then go to whichever of the two exists. Both
 * report by posting to a hidden message window, whose procedure calls the program's callbacks.
 * Posted messages carry generation_, which changes when a file is opened or released, so news of
 * an earlier file is ignored. Create must come before Open, as messages and the timer need that
 * window.
 */
#include "PlayerInstance.h"

#include <evcode.h>
#include <vfwmsgs.h>

#include <cmath>
#include <vector>

#include "CodecFolder.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Window.h"
#include "ContainerProbe.h"

namespace lv::video {
namespace {

constexpr char kMessageClass[] = "LumivaneVideoEvents";
// DirectShow posts this one without a generation. The four below carry it in wParam.
constexpr UINT kGraphEvent = WM_APP + 1;
constexpr UINT kFirstFrame = WM_APP + 2;
constexpr UINT kReady = WM_APP + 3;
constexpr UINT kCodecMissing = WM_APP + 4;
constexpr UINT kPipelineEnd = WM_APP + 5;
constexpr UINT_PTR kProgressTimer = 1;
// Once a second: the program shows no progress, and a quiet panel has no timer above that.
constexpr UINT kProgressIntervalMs = 1000;
constexpr char kVersion[] = "APlayerCaller 1.0";

// Test-only: LUMIVANE_VIDEO_PATH=directshow plays every file through the DirectShow graph,
// so the benchmark can compare the two paths on one clip.
bool DirectShowForced() {
    char value[32] = {};
    DWORD length = GetEnvironmentVariableA("LUMIVANE_VIDEO_PATH", value, sizeof value);
    // When the buffer is too small the call returns the size it needs, so a length of 32 or more
    // means that value was not filled in.
    return length > 0 && length < sizeof value && lstrcmpiA(value, "directshow") == 0;
}

// The pins are gathered into a list before the caller renders them, because rendering adds filters
// to the graph and puts a running enumeration out of step.
std::vector<ComPtr<IPin>> UnconnectedOutputs(IGraphBuilder* graph) {
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.put()))) return pins;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.put(), nullptr) == S_OK) {
        ComPtr<IEnumPins> enumPins;
        if (FAILED(filter->EnumPins(enumPins.put()))) continue;
        ComPtr<IPin> pin;
        while (enumPins->Next(1, pin.put(), nullptr) == S_OK) {
            PIN_DIRECTION direction;
            ComPtr<IPin> peer;
            if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                pin->ConnectedTo(peer.put()) == VFW_E_NOT_CONNECTED)
                pins.push_back(pin);
        }
    }
    return pins;
}

ComPtr<IPin> FirstOutputPin(IBaseFilter* filter) {
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> pin;
    if (FAILED(filter->EnumPins(pins.put()))) return pin;
    while (pins->Next(1, pin.put(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT) return pin;
    }
    // Without this an input pin looked at last could be returned; null tells the caller that there
    // is no output.
    pin.reset();
    return pin;
}

// control.h declares no __uuidof for these interfaces.
template <typename I>
ComPtr<I> QueryGraph(IGraphBuilder* graph, REFIID iid) {
    ComPtr<I> result;
    // The result code is not needed: an interface the graph lacks leaves result null, and the
    // callers test for that.
    graph->QueryInterface(iid, result.put_void());
    return result;
}

}  // namespace

PlayerInstance::PlayerInstance(const Callbacks& callbacks) : callbacks_(callbacks) {
    config_[APLAYER_OPTION_LOOP] = "1";
    config_[APLAYER_OPTION_SCALING] = APLAYER_SCALING_FILL;
    config_[APLAYER_OPTION_GROUP_AVAILABLE] = "0";
    config_[APLAYER_OPTION_GROUP_ENABLED] = "0";
}

PlayerInstance::~PlayerInstance() {
    // The pipeline goes first, while the display it draws to and the window it posts to still
    // exist.
    pipeline_.reset();
    ReleaseGraph();
    // Messages sent while the window is being destroyed then find no object and get the default
    // handling.
    if (messageWindow_) SetWindowLongPtrA(messageWindow_.get(), GWLP_USERDATA, 0);
}

bool PlayerInstance::Create(HWND parent, int x, int y, int width, int height) {
    HINSTANCE module = lv::ThisModule();
    lv::RegisterWindowClassOnce(kMessageClass, MessageProcedure, 0);
    messageWindow_.reset(CreateWindowExA(0, kMessageClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr));
    if (!messageWindow_) return false;
    // Messages that arrive during CreateWindowExA come before this pointer is set, so
    // MessageProcedure passes them to the default procedure.
    SetWindowLongPtrA(messageWindow_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    LoadCodecFolderOnce();
    return display_.Create(parent, x, y, width, height);
}

LRESULT CALLBACK PlayerInstance::MessageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PlayerInstance*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    try {  // never across the window procedure, nor out of a callback of the program's
        return self->OnMessage(message, wParam, lParam);
    }
    LV_CATCH_LOG_RETURN(0)
}

LRESULT PlayerInstance::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kGraphEvent: OnGraphEvents(); return 0;
    case kFirstFrame: OnFirstFrameShown(wParam); return 0;
    case kReady: OnReady(wParam); return 0;
    case kCodecMissing: OnCodecMissing(wParam); return 0;
    case kPipelineEnd: OnPipelineEnd(wParam); return 0;
    case WM_TIMER:
        if (wParam == kProgressTimer) OnProgressTimer();
        return 0;
    }
    return DefWindowProcA(messageWindow_.get(), message, wParam, lParam);
}

// Builds a graph around our renderer and leaves it stopped. Success means only that the graph was
// put together: anythingRendered tells whether a stream found a renderer, and the caller asks
// renderer_ whether the video did. A failure leaves graph_ partly built, and the caller must
// release it.
HRESULT PlayerInstance::BuildGraph(const std::wstring& path, bool withCodecFolder, bool* anythingRendered) {
    *anythingRendered = false;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  graph_.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IBaseFilter> source;
    hr = graph_->AddSourceFilter(path.c_str(), path.c_str(), source.put());
    if (FAILED(hr)) return hr;

    // Raised before the renderer is made, so that its callback captures the number of this graph.
    // The callback holds copies of the window handle and the number and does not touch this
    // object.
    generation_++;
    HWND notify = messageWindow_.get();
    WPARAM generation = generation_;
    renderer_ = ComPtr<VideoRenderer>::Attach(
        new VideoRenderer(display_, [notify, generation] { PostMessageA(notify, kFirstFrame, generation, 0); }));
    hr = graph_->AddFilter(renderer_.get(), L"Lumivane video");
    if (FAILED(hr)) return hr;
    if (withCodecFolder) AddCodecFilters(graph_.get());
    ComPtr<IPin> sourceOut = FirstOutputPin(source.get());
    if (!sourceOut) return VFW_E_CANNOT_RENDER;
    ComPtr<IPin> rendererIn;
    renderer_->FindPin(L"In", rendererIn.put());
    // Our renderer first, so the graph picks a decoder path into it; then the rest.
    if (SUCCEEDED(graph_->Connect(sourceOut.get(), rendererIn.get()))) *anythingRendered = true;
    // Looked up after the connection above, which may have brought in a splitter with further
    // outputs, such as sound.
    for (ComPtr<IPin>& pin : UnconnectedOutputs(graph_.get()))
        if (SUCCEEDED(graph_->Render(pin.get()))) *anythingRendered = true;

    return S_OK;
}

int PlayerInstance::Open(const char* path) {
    // Comes before the path is checked, so a null, empty or wrong path still ends the file that
    // was playing.
    Close();
    if (!path || !*path) return 0;
    std::wstring widePath = lv::AnsiToWide(path);
    DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        LV_LOG_WARN("not a file: %s", path);
        return 0;
    }
    // Carries the reason for a failure to the next step: empty when none is known, a codec name
    // when FFmpeg has no decoder for the video, or "-" when the file is too large and DirectShow
    // must not try it either.
    std::string codecName;
    if (!DirectShowForced()) {
        if (OpenWithFFmpeg(widePath, &codecName)) return 1;
        if (codecName == "-") return 0;  // refused outright
    }
    return OpenWithDirectShow(path, widePath, codecName);
}

int PlayerInstance::OpenWithFFmpeg(const std::wstring& path, std::string* codecName) {
    OpenedMedia media;
    OpenResult result = OpenMedia(lv::WideToUtf8(path), &media);
    if (result == OpenResult::TooLarge) {
        *codecName = "-";
        return 0;
    }
    // The format is still open at this point even though no decoder was found, so the codec can be
    // named.
    if (result == OpenResult::NoVideoDecoder) *codecName = VideoCodecName(media.format.get());
    if (result != OpenResult::Opened) return 0;
    // Raised before the callbacks below copy it; with the old number their messages would be
    // ignored.
    generation_++;
    HWND notify = messageWindow_.get();
    WPARAM generation = generation_;
    PipelineEvents events;
    events.firstPicture = [notify, generation] { PostMessageA(notify, kFirstFrame, generation, 0); };
    events.endOfFile = [notify, generation] { PostMessageA(notify, kPipelineEnd, generation, 0); };
    pipeline_ = std::make_unique<MediaPipeline>(std::move(media), display_, std::move(events));
    // Set before Start, so that the first sound already has the chosen volume.
    pipeline_->SetVolume(volume_);
    pipeline_->Start(LoopsAtEnd());
    Started();
    return 1;
}

void PlayerInstance::Started() {
    state_ = APLAYER_STATE_PLAYING;
    readyDelivered_ = false;
    firstFramePending_ = false;
    // Posted and not called, so that Open can return to the program before its ready callback
    // runs. A first picture may have posted its message before this one; OnReady and
    // OnFirstFrameShown put the two in order.
    PostMessageA(messageWindow_.get(), kReady, generation_, 0);
    SetTimer(messageWindow_.get(), kProgressTimer, kProgressIntervalMs, nullptr);
}

// Tries the graph without and then with the extra decoders, and plays sound alone if the video
// cannot be named as missing a decoder. A return of 1 does not mean that something plays: for a
// known codec without a decoder the graph is gone and the codecMissing callback follows. A return
// of 0 means that nothing was opened.
int PlayerInstance::OpenWithDirectShow(const char* path, const std::wstring& widePath, const std::string& codecName) {
    bool rendered = false;
    HRESULT hr = BuildGraph(widePath, false, &rendered);
    // The renderer's own connection decides, because a graph that rendered just the sound also
    // reports success.
    bool videoConnected = SUCCEEDED(hr) && renderer_ && renderer_->IsConnected();
    if (!videoConnected && CodecFilterCount() > 0) {
        // Once more with the user's extra decoders in the graph, which it tries first.
        ReleaseGraph();
        hr = BuildGraph(widePath, true, &rendered);
        videoConnected = SUCCEEDED(hr) && renderer_ && renderer_->IsConnected();
    }
    std::string missing = codecName;
    // The splitter drops a stream it cannot decode without a word: read the header.
    if (!videoConnected && missing.empty()) missing = ProbeVideoCodec(path);
    if (FAILED(hr) || !videoConnected) {
        if (!missing.empty()) {
            // Known container with a video stream nobody here decodes.
            ReleaseGraph();
            LV_LOG_WARN("no decoder for the %s video of %s", missing.c_str(), path);
            missingCodec_ = missing;
            // ReleaseGraph has raised the generation by now, so the message must take the number
            // as it is here.
            PostMessageA(messageWindow_.get(), kCodecMissing, generation_, 0);
            return 1;
        }
        if (FAILED(hr) || !rendered) {
            if (FAILED(hr)) LV_LOG_HRESULT(hr, "DirectShow cannot play %s either", path);
            else LV_LOG_WARN("DirectShow finds nothing to play in %s", path);
            ReleaseGraph();
            return 0;
        }
        // Sound only: play it.
    }
    control_ = QueryGraph<IMediaControl>(graph_.get(), IID_IMediaControl);
    events_ = QueryGraph<IMediaEventEx>(graph_.get(), IID_IMediaEventEx);
    seeking_ = QueryGraph<IMediaSeeking>(graph_.get(), IID_IMediaSeeking);
    audio_ = QueryGraph<IBasicAudio>(graph_.get(), IID_IBasicAudio);
    if (!control_ || !events_) {
        LV_LOG_ERROR("the filter graph offers no control");
        ReleaseGraph();
        return 0;
    }
    events_->SetNotifyWindow(reinterpret_cast<OAHWND>(messageWindow_.get()), kGraphEvent, 0);
    // The interface for the sound was fetched just now, so a volume set earlier reaches this graph
    // here, before it runs.
    ApplyVolume();
    state_ = APLAYER_STATE_OPENING;
    hr = control_->Run();
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "IMediaControl::Run");
        ReleaseGraph();
        return 0;
    }
    Started();
    return 1;
}

// Stops the graph before the renderer is detached and the interfaces are let go, so that no
// streaming thread still delivers to them. It also runs without a graph: Close relies on it to
// stop the timer, raise the generation and return to idle after a pipeline.
void PlayerInstance::ReleaseGraph() {
    if (messageWindow_) KillTimer(messageWindow_.get(), kProgressTimer);
    if (control_) control_->Stop();
    if (renderer_) renderer_->Detach();
    if (events_) events_->SetNotifyWindow(0, 0, 0);
    audio_.reset();
    seeking_.reset();
    events_.reset();
    control_.reset();
    if (graph_ && renderer_) graph_->RemoveFilter(renderer_.get());
    graph_.reset();
    renderer_.reset();
    // Messages already posted for the old file still arrive, but their number no longer matches.
    generation_++;
    state_ = APLAYER_STATE_IDLE;
}

void PlayerInstance::Close() {
    // Noted before the release below empties these members. A fresh instance had no file, so its
    // display is not cleared.
    bool hadFile = pipeline_ || graph_ || renderer_;
    pipeline_.reset();
    ReleaseGraph();
    if (hadFile) display_.Clear();
}

int PlayerInstance::Play() {
    if (pipeline_) {
        pipeline_->Play();
    } else {
        if (!control_) return 0;
        if (FAILED(control_->Run())) return 0;
    }
    state_ = APLAYER_STATE_PLAYING;
    // Setting a timer with the same id replaces it, so calling Play twice does not double the
    // progress reports.
    SetTimer(messageWindow_.get(), kProgressTimer, kProgressIntervalMs, nullptr);
    return 1;
}

int PlayerInstance::Pause() {
    if (pipeline_) {
        pipeline_->Pause();
    } else {
        if (!control_) return 0;
        if (FAILED(control_->Pause())) return 0;
    }
    state_ = APLAYER_STATE_PAUSED;
    // A held picture has no progress to tell, and a timer that wakes a paused player costs.
    KillTimer(messageWindow_.get(), kProgressTimer);
    return 1;
}

int PlayerInstance::SetVolume(int volume) {
    // Kept even when no file is open, and applied to the next one. A value of 140 becomes 100.
    volume_ = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    ApplyVolume();
    return 1;
}

// The percentage is taken as an amplitude: 100 gives 0, 50 gives -602 and 1 gives -4000. Zero is
// handled apart, since its logarithm has no finite value, and goes straight to -10000, which is
// silence.
void PlayerInstance::ApplyVolume() {
    if (pipeline_) pipeline_->SetVolume(volume_);
    if (!audio_) return;
    // DirectShow volume is attenuation in hundredths of a decibel.
    long attenuation = volume_ <= 0 ? -10000 : static_cast<long>(std::lround(2000.0 * std::log10(volume_ / 100.0)));
    if (attenuation < -10000) attenuation = -10000;
    audio_->put_Volume(attenuation);
}

// Checks come before the store, so a refused scaling value leaves the old setting in place.
// Options without a meaning here are stored as given and can be read back. A null value is stored
// as empty text, which for the loop option counts as on, because only "0" turns it off.
int PlayerInstance::SetConfig(int option, const char* value) {
    if (option == APLAYER_OPTION_GROUP_AVAILABLE) return 0;  // read-only
    std::string text = value ? value : "";
    if (option == APLAYER_OPTION_SCALING) {
        if (text != APLAYER_SCALING_FILL && text != APLAYER_SCALING_FIT) return 0;
        display_.SetScaling(text == APLAYER_SCALING_FIT ? Scaling::Fit : Scaling::Fill);
    }
    // The pipeline has to be told at once. The DirectShow path needs no call, as it reads the
    // setting when the file ends.
    if (option == APLAYER_OPTION_LOOP && pipeline_) pipeline_->SetLoop(text != "0");
    config_[option] = text;
    return 1;
}

// The pointer leads into returnedText_, which Version shares, so it holds only until the next call
// that rewrites that text. An option that was not set gives null.
const char* PlayerInstance::Config(int option) {
    auto found = config_.find(option);
    if (found == config_.end()) return nullptr;
    returnedText_ = found->second;
    return returnedText_.c_str();
}

const char* PlayerInstance::Version() {
    returnedText_ = kVersion;
    return returnedText_.c_str();
}

bool PlayerInstance::LoopsAtEnd() {
    auto found = config_.find(APLAYER_OPTION_LOOP);
    return found == config_.end() || found->second != "0";
}

int PlayerInstance::DurationMs() {
    if (pipeline_) return static_cast<int>(pipeline_->DurationMs());
    LONGLONG duration = 0;
    if (!seeking_ || FAILED(seeking_->GetDuration(&duration))) return 0;
    // DirectShow counts in units of 100 ns, 10000 to the millisecond: 25000000 becomes 2500.
    return static_cast<int>(duration / 10000);
}

int PlayerInstance::PositionMs() {
    if (pipeline_) return static_cast<int>(pipeline_->PositionMs());
    LONGLONG position = 0;
    if (!seeking_ || FAILED(seeking_->GetCurrentPosition(&position))) return 0;
    return static_cast<int>(position / 10000);
}

int PlayerInstance::SetPositionMs(int position) {
    if (pipeline_) {
        pipeline_->Seek(position);
        return 1;
    }
    // A graph without seeking refuses here, before it is stopped for nothing.
    if (!seeking_ || !control_) return 0;
    LONGLONG target = static_cast<LONGLONG>(position < 0 ? 0 : position) * 10000;
    // Seeking a running graph under Wine can leave its streaming threads stuck at the
    // next stop: seek it stopped, as the loop does, then restore the state.
    control_->Stop();
    HRESULT hr = seeking_->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    // Runs whether or not the seek worked, so a failed seek does not leave the graph stopped.
    if (state_ == APLAYER_STATE_PAUSED) control_->Pause();
    else control_->Run();
    return SUCCEEDED(hr) ? 1 : 0;
}

SIZE PlayerInstance::VideoSize() {
    if (pipeline_) return pipeline_->VideoSize();
    return renderer_ ? renderer_->VideoSize() : SIZE{0, 0};
}

void PlayerInstance::OnPipelineEnd(WPARAM generation) {
    // The last picture stays; Play again starts nothing new.
    if (generation == generation_ && pipeline_) state_ = APLAYER_STATE_PAUSED;
}

void PlayerInstance::OnGraphEvents() {
    if (!events_) return;
    long code = 0;
    LONG_PTR first = 0, second = 0;
    bool ended = false;
    // One notification can stand for several events, so the queue is read until it is empty. The
    // end is acted on after the loop, because OnEndOfFile may stop the graph and run it again.
    while (events_ && events_->GetEvent(&code, &first, &second, 0) == S_OK) {
        events_->FreeEventParams(code, first, second);
        if (code == EC_COMPLETE) ended = true;
    }
    if (ended) OnEndOfFile();
}

void PlayerInstance::OnEndOfFile() {
    // Without looping the graph is left as it stands; only the reported state changes.
    if (!control_ || !LoopsAtEnd()) {
        state_ = APLAYER_STATE_PAUSED;
        return;
    }
    // Seeking a completed graph and running it again sticks under Wine; stop first.
    control_->Stop();
    if (seeking_) {
        LONGLONG start = 0;
        seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
    // The user may have paused between the end of the file and this message; the graph then goes
    // back to the start and stays paused.
    if (state_ == APLAYER_STATE_PAUSED) control_->Pause();
    else control_->Run();
}

void PlayerInstance::OnReady(WPARAM generation) {
    if (generation != generation_) return;
    readyDelivered_ = true;
    if (callbacks_.ready) callbacks_.ready();
    // The ready callback may have opened or closed a file, so the generation is compared again
    // before the picture held back is reported.
    if (generation == generation_ && firstFramePending_) {
        firstFramePending_ = false;
        if (callbacks_.status) callbacks_.status(state_, 0);
    }
}

void PlayerInstance::OnFirstFrameShown(WPARAM generation) {
    // With the first-frame message ahead of the ready message, the picture is noted here and
    // OnReady reports it, so the program gets ready first and then the status.
    if (generation != generation_) return;
    // Ready comes first; a picture drawn before it waits for it.
    if (!readyDelivered_) {
        firstFramePending_ = true;
        return;
    }
    if (callbacks_.status) callbacks_.status(state_, 0);
}

void PlayerInstance::OnCodecMissing(WPARAM generation) {
    if (generation != generation_) return;
    // Copied and cleared before the callback, which may open another file and so set missingCodec_
    // again.
    std::string name = missingCodec_;
    missingCodec_.clear();
    if (callbacks_.codecMissing) callbacks_.codecMissing(name.c_str());
}

void PlayerInstance::OnProgressTimer() {
    // A timer message carries no generation, and one already queued outlives KillTimer. Without a
    // graph or pipeline there is nothing to report, so it is dropped.
    if (callbacks_.progress && (graph_ || pipeline_)) callbacks_.progress(PositionMs(), DurationMs(), state_);
}

}  // namespace lv::video
