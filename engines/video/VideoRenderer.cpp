/*
 * Acts as the video end of a DirectShow graph: a filter with one input pin that takes planar 4:2:0
 * or 32-bit RGB samples and draws them on a FrameDisplay. Samples enter through the pin's Receive
 * and go to Deliver, which blocks the upstream thread until the picture is due, then describes the
 * buffer's planes and presents them. Pin and filter share lock_, which guards the state, the
 * format and the flush and end flags; changes to them wake a waiting Deliver. Drawing uses a
 * separate lock, so the display can be detached while the graph still exists. Seeking calls are
 * handed to the upstream pin.
 */
#include "VideoRenderer.h"

#include <dvdmedia.h>
#include <evcode.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <cstring>
#include <vector>

namespace lv::video {
namespace {

// {5B1E2C51-7A0D-4C3B-9E61-4C56A1F0B201}
constexpr CLSID kRendererClassId = {0x5b1e2c51, 0x7a0d, 0x4c3b, {0x9e, 0x61, 0x4c, 0x56, 0xa1, 0xf0, 0xb2, 0x01}};
constexpr GUID kSubtypeI420 = {0x30323449, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// Serves as both the pin's name and its id, so FindPin accepts exactly what QueryId returns.
constexpr WCHAR kPinId[] = L"In";
// A frame later than this is dropped unless nothing was drawn for kMaxDropRun.
constexpr REFERENCE_TIME kLateLimit = 100 * 10000;
// In milliseconds, for GetTickCount; kLateLimit is in DirectShow's 100 ns units, where 1,000,000
// is 100 ms.
constexpr DWORD kMaxDropRunMs = 250;

// Rounds up to a multiple of four: 718 becomes 720, and 720 stays.
int AlignFour(int value) { return (value + 3) & ~3; }

// Plane strides of one sample: the decoder's padded rows when the buffer holds them,
// else tightly packed rows.
FrameFormat WithStrides(FrameFormat format, long length) {
    // Four bytes per pixel already make every row a multiple of four, so there is no padding to
    // detect.
    if (format.layout == PixelLayout::Bgra32) {
        format.stride = format.width * 4;
        return format;
    }
    int chromaHeight = (format.height + 1) / 2;
    int paddedLuma = AlignFour(format.width);
    int paddedChroma = AlignFour((format.width + 1) / 2);
    // For 718x480 the padded size is 720 * 480 + 2 * 360 * 240 = 518,400 bytes, and the tight one
    // 516,960. A sample of 518,400 bytes is read with strides 720 and 360, one of 516,960 with 718
    // and 359. Guessing wrong would shear the picture.
    long padded = static_cast<long>(paddedLuma) * format.height + 2L * paddedChroma * chromaHeight;
    if (length >= padded) {
        format.stride = paddedLuma;
        format.chromaStride = paddedChroma;
    } else {
        format.stride = format.width;
        format.chromaStride = (format.width + 1) / 2;
    }
    return format;
}

// The sample's planes as the converter takes them; false when the buffer is short.
bool DescribeSample(const FrameFormat& format, const BYTE* data, size_t length, SourcePicture* picture) {
    picture->width = format.width;
    picture->height = format.height;
    if (format.layout == PixelLayout::Bgra32) {
        if (length < static_cast<size_t>(format.stride) * format.height) return false;
        // The fourth byte is ignored, so alpha in an ARGB32 sample has no effect.
        picture->format = AV_PIX_FMT_BGR0;
        // A bottom-up picture is read from its last stored row with a negative stride, which turns
        // it upright without a copy.
        picture->planes[0] = format.bottomUp ? data + static_cast<size_t>(format.stride) * (format.height - 1) : data;
        picture->strides[0] = format.bottomUp ? -format.stride : format.stride;
        return true;
    }
    size_t lumaBytes = static_cast<size_t>(format.stride) * format.height;
    // Chroma rows round up, so a picture of 5 rows has 3 of them.
    size_t chromaBytes = static_cast<size_t>(format.chromaStride) * ((format.height + 1) / 2);
    if (length < lumaBytes + 2 * chromaBytes) return false;
    const BYTE* first = data + lumaBytes;
    const BYTE* second = first + chromaBytes;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->planes[0] = data;
    // The converter expects U in plane 1 and V in plane 2. I420 stores them in that order, YV12
    // stores V first.
    picture->planes[1] = format.layout == PixelLayout::I420 ? first : second;
    picture->planes[2] = format.layout == PixelLayout::I420 ? second : first;
    picture->strides[0] = format.stride;
    picture->strides[1] = picture->strides[2] = format.chromaStride;
    return true;
}

}  // namespace

// ---- input pin -------------------------------------------------------------------

STDMETHODIMP RendererInputPin::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPin) *out = static_cast<IPin*>(this);
    else if (riid == IID_IMemInputPin) *out = static_cast<IMemInputPin*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}
// The pin is a member of the filter and has no count of its own: a reference to the pin keeps the
// whole filter alive.
STDMETHODIMP_(ULONG) RendererInputPin::AddRef() { return filter_.AddRef(); }
STDMETHODIMP_(ULONG) RendererInputPin::Release() { return filter_.Release(); }

// An input pin does not start connections; the output pin does, and calls ReceiveConnection here.
STDMETHODIMP RendererInputPin::Connect(IPin*, const AM_MEDIA_TYPE*) { return E_UNEXPECTED; }

// Every check comes before the first change, and connected_ is set only after the type was copied,
// so a refused connection leaves the pin unconnected.
STDMETHODIMP RendererInputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (!connector || !type) return E_POINTER;
    std::lock_guard<std::mutex> guard(filter_.lock_);
    if (filter_.connected_) return VFW_E_ALREADY_CONNECTED;
    if (filter_.state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    FrameFormat format;
    if (!VideoRenderer::AcceptType(type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    PIN_DIRECTION direction;
    if (FAILED(connector->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (FAILED(CopyMediaType(filter_.mediaType_, *type))) return E_OUTOFMEMORY;
    filter_.format_ = format;
    filter_.connected_ = HoldReference(connector);
    // Makes onFirstFrame_ fire once for each connection, not once for the filter's life.
    filter_.firstFrameReported_ = false;
    return S_OK;
}

// Refused unless stopped, because a Deliver in progress still relies on the format.
STDMETHODIMP RendererInputPin::Disconnect() {
    std::lock_guard<std::mutex> guard(filter_.lock_);
    if (filter_.state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!filter_.connected_) return S_FALSE;
    filter_.connected_.reset();
    FreeMediaTypeContents(filter_.mediaType_);
    filter_.format_ = FrameFormat{};
    return S_OK;
}

STDMETHODIMP RendererInputPin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    std::lock_guard<std::mutex> guard(filter_.lock_);
    *pin = HoldReference(filter_.connected_.get()).detach();
    return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP RendererInputPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    std::lock_guard<std::mutex> guard(filter_.lock_);
    if (!filter_.connected_) {
        // Cleared so that a caller who frees the type anyway finds no format block in it.
        std::memset(type, 0, sizeof *type);
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(*type, filter_.mediaType_);
}

STDMETHODIMP RendererInputPin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    // The filter pointer goes out with a reference, which the caller must release.
    info->pFilter = &filter_;
    filter_.AddRef();
    info->dir = PINDIR_INPUT;
    wcscpy(info->achName, kPinId);
    return S_OK;
}

STDMETHODIMP RendererInputPin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = PINDIR_INPUT;
    return S_OK;
}

STDMETHODIMP RendererInputPin::QueryId(LPWSTR* id) {
    if (!id) return E_POINTER;
    *id = CoTaskString(kPinId);
    return *id ? S_OK : E_OUTOFMEMORY;
}

// A refusal is S_FALSE, not a failure code. The parsed format is thrown away; only whether it
// parses matters.
STDMETHODIMP RendererInputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
    FrameFormat format;
    return type && VideoRenderer::AcceptType(type, &format) ? S_OK : S_FALSE;
}

STDMETHODIMP RendererInputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types) return E_POINTER;
    // No proposals of our own: the decoder offers its types and we pick.
    *types = new TypeEnumerator({}, [](AM_MEDIA_TYPE* t) { return t; });
    return S_OK;
}

STDMETHODIMP RendererInputPin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

// Completion is reported at most once until a stop or flush clears the flag. If the stream ends
// while paused, only endOfStream_ is recorded and Run reports it later.
STDMETHODIMP RendererInputPin::EndOfStream() {
    bool notify = false;
    {
        std::lock_guard<std::mutex> guard(filter_.lock_);
        if (filter_.flushing_) return S_FALSE;
        filter_.endOfStream_ = true;
        if (filter_.state_ == State_Running && !filter_.completeSent_) {
            filter_.completeSent_ = true;
            notify = true;
        }
    }
    // Sent after the lock is released, so a call back into the filter from the sink cannot block
    // on it.
    if (notify && filter_.eventSink_)
        filter_.eventSink_->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(&filter_)));
    return S_OK;
}

// The flag must be set before the wake: a Deliver holding a sample then sees it, returns S_FALSE
// and frees the upstream thread for the seek.
STDMETHODIMP RendererInputPin::BeginFlush() {
    std::lock_guard<std::mutex> guard(filter_.lock_);
    filter_.flushing_ = true;
    filter_.Wake();
    return S_OK;
}

STDMETHODIMP RendererInputPin::EndFlush() {
    std::lock_guard<std::mutex> guard(filter_.lock_);
    filter_.flushing_ = false;
    filter_.endOfStream_ = false;
    filter_.completeSent_ = false;
    // Lets the first sample after a seek be drawn even while paused, so the picture follows the
    // new position.
    filter_.shownSinceStart_ = false;
    return S_OK;
}

STDMETHODIMP RendererInputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }

STDMETHODIMP RendererInputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator) return E_POINTER;
    *allocator = nullptr;
    return VFW_E_NO_ALLOCATOR;  // the decoder's own buffers are drawn from directly
}
STDMETHODIMP RendererInputPin::NotifyAllocator(IMemAllocator*, BOOL) { return S_OK; }
STDMETHODIMP RendererInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }
STDMETHODIMP RendererInputPin::Receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    // A decoder thread may still be delivering while the player lets the graph go.
    filter_.AddRef();
    HRESULT hr = filter_.Deliver(sample);
    filter_.Release();
    return hr;
}
STDMETHODIMP RendererInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
    long done = 0;
    // Stops at the first result other than S_OK, which includes the S_FALSE of a flush or stop;
    // the count covers only samples taken in full.
    HRESULT hr = S_OK;
    while (done < count && (hr = Receive(samples[done])) == S_OK) ++done;
    if (processed) *processed = done;
    return hr;
}
// S_OK means yes: Deliver waits for a picture's due time, and without limit while paused.
STDMETHODIMP RendererInputPin::ReceiveCanBlock() { return S_OK; }

// ---- filter ----------------------------------------------------------------------

VideoRenderer::VideoRenderer(FrameDisplay& display, std::function<void()> onFirstFrame)
    : pin_(*this), display_(&display), onFirstFrame_(std::move(onFirstFrame)),
      wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

VideoRenderer::~VideoRenderer() {
    // The media type is a plain structure whose format block has to be freed by hand.
    FreeMediaTypeContents(mediaType_);
}

bool VideoRenderer::IsConnected() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<bool>(connected_);
}

SIZE VideoRenderer::VideoSize() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!connected_) return SIZE{0, 0};
    return SIZE{format_.width, format_.height};
}

// Fills in layout, size and row order but not strides, which depend on each sample's length. Pass
// a fresh FrameFormat, since bottomUp is set only for RGB.
bool VideoRenderer::AcceptType(const AM_MEDIA_TYPE* type, FrameFormat* format) {
    if (type->majortype != MEDIATYPE_Video) return false;
    const BITMAPINFOHEADER* header = BitmapHeaderOf(type);
    if (!header || header->biWidth <= 0 || header->biHeight == 0) return false;
    if (type->subtype == kSubtypeI420 || type->subtype == MEDIASUBTYPE_IYUV) format->layout = PixelLayout::I420;
    else if (type->subtype == MEDIASUBTYPE_YV12) format->layout = PixelLayout::YV12;
    else if (type->subtype == MEDIASUBTYPE_RGB32 || type->subtype == MEDIASUBTYPE_ARGB32) {
        format->layout = PixelLayout::Bgra32;
        // RGB with a positive height is stored bottom-up: 480 means the last row comes first, -480
        // means top-down. For the planar formats the sign is dropped.
        format->bottomUp = header->biHeight > 0;
    } else {
        return false;
    }
    format->width = header->biWidth;
    format->height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return true;
}

// Takes the lock that Present runs under, so it waits for a drawing in progress. Once it returns,
// the display is no longer touched and may be destroyed.
void VideoRenderer::Detach() {
    std::lock_guard<std::mutex> guard(displayLock_);
    display_ = nullptr;
}

// False for a short buffer, a detached display or a failed Present; Deliver then does not count
// the picture as drawn. The planes point into the sample's own buffer, so the sample must be held
// throughout.
bool VideoRenderer::PresentToDisplay(const FrameFormat& format, const BYTE* data, size_t length) {
    SourcePicture picture;
    if (!DescribeSample(format, data, length, &picture)) return false;
    std::lock_guard<std::mutex> guard(displayLock_);
    return display_ && display_->Present(picture);
}

// Runs on the upstream thread and keeps it until the sample is drawn, dropped, or cut short by a
// stop or flush. That blocking is what paces the decoder.
HRESULT VideoRenderer::Deliver(IMediaSample* sample) {
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when the format changes from it onwards. The returned type is
    // ours to free, both its contents and the structure. A type we cannot draw leaves the old
    // format in force.
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        FrameFormat format;
        std::lock_guard<std::mutex> guard(lock_);
        if (AcceptType(changed, &format)) {
            FreeMediaTypeContents(mediaType_);
            CopyMediaType(mediaType_, *changed);
            format_ = format;
        }
        FreeMediaTypeContents(*changed);
        CoTaskMemFree(changed);
    }
    REFERENCE_TIME start = 0, end = 0;
    bool timed = SUCCEEDED(sample->GetTime(&start, &end));
    // Each pass judges the state afresh under the lock, because a wait can end through a run,
    // pause, stop or flush as well as through its timeout.
    for (;;) {
        DWORD waitMs = INFINITE;
        bool draw = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (flushing_ || state_ == State_Stopped) return S_FALSE;
            if (state_ == State_Paused) {
                // Show the first frame once, then hold the sample: upstream waits.
                draw = !shownSinceStart_;
            } else {
                REFERENCE_TIME now = 0;
                // Without a timestamp or a clock there is nothing to wait for, so the picture is
                // drawn on arrival.
                if (!timed || !clock_ || FAILED(clock_->GetTime(&now))) {
                    draw = true;
                } else {
                    // Sample times count from the start of the run, so adding runStart_ gives the
                    // time on the graph's clock.
                    REFERENCE_TIME due = runStart_ + start;
                    if (now < due) {
                        // Rounded up to whole milliseconds: 15,000 units (1.5 ms) wait 2 ms.
                        // Rounding down could wake just before the due time and spin on waits of
                        // zero.
                        waitMs = static_cast<DWORD>((due - now + 9999) / 10000);
                    } else if (now - due > kLateLimit && GetTickCount() - lastDrawTick_ < kMaxDropRunMs) {
                        // A picture 150 ms late is dropped if one was drawn 100 ms ago, but drawn
                        // if the last was 300 ms ago, so a slow machine still shows some motion.
                        // S_OK keeps the samples coming.
                        return S_OK;  // too late: drop it to catch up
                    } else {
                        draw = true;
                    }
                }
            }
            // Also set while running, so a pause in the middle of playback keeps the current
            // picture and holds the next sample undrawn.
            if (draw) shownSinceStart_ = true;
        }
        if (draw) {
            BYTE* data = nullptr;
            if (SUCCEEDED(sample->GetPointer(&data)) && data) {
                FrameFormat format;
                {
                    // Copied so that lock_ is free while the picture is converted and drawn; a
                    // stop or flush need not wait for that.
                    std::lock_guard<std::mutex> guard(lock_);
                    format = format_;
                }
                long length = sample->GetActualDataLength();
                if (PresentToDisplay(WithStrides(format, length), data, static_cast<size_t>(length))) {
                    lastDrawTick_ = GetTickCount();
                    bool report = false;
                    {
                        std::lock_guard<std::mutex> guard(lock_);
                        report = !firstFrameReported_;
                        firstFrameReported_ = true;
                    }
                    // Called without lock_, so the callback may ask the filter for its size or
                    // state.
                    if (report && onFirstFrame_) onFirstFrame_();
                }
            }
            std::lock_guard<std::mutex> guard(lock_);
            // Read again because the state may have changed during drawing. A sample shown while
            // paused stays here, and after Run it is drawn once more at its due time.
            if (state_ == State_Running) return S_OK;
            continue;  // paused: hold this sample until run, stop or flush
        }
        // Waits without the lock, or no state change could get through. The event is auto-reset
        // and stays set until a wait takes it, so a wake arriving just before this line is not
        // lost.
        WaitForSingleObject(wake_.get(), waitMs);
    }
}

STDMETHODIMP VideoRenderer::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    // IUnknown is always answered through IBaseFilter, since COM identifies an object by that one
    // pointer.
    if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        *out = static_cast<IBaseFilter*>(this);
    else if (riid == IID_IAMFilterMiscFlags) *out = static_cast<IAMFilterMiscFlags*>(this);
    else if (riid == IID_IMediaSeeking) *out = static_cast<IMediaSeeking*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}
STDMETHODIMP_(ULONG) VideoRenderer::AddRef() { return ++references_; }
STDMETHODIMP_(ULONG) VideoRenderer::Release() {
    // Kept in a local because the member is gone after the delete.
    ULONG left = --references_;
    if (!left) delete this;
    return left;
}

STDMETHODIMP VideoRenderer::GetClassID(CLSID* id) {
    if (!id) return E_POINTER;
    *id = kRendererClassId;
    return S_OK;
}

// Wakes a blocked Deliver, which returns S_FALSE. The cleared flags let the next start show its
// first picture and report its end anew.
STDMETHODIMP VideoRenderer::Stop() {
    std::lock_guard<std::mutex> guard(lock_);
    state_ = State_Stopped;
    shownSinceStart_ = false;
    endOfStream_ = false;
    completeSent_ = false;
    Wake();
    return S_OK;
}

STDMETHODIMP VideoRenderer::Pause() {
    std::lock_guard<std::mutex> guard(lock_);
    // Only a start from stopped forgets the end of the stream. Pausing during playback keeps it,
    // or a stream that had already ended would never be reported complete.
    if (state_ == State_Stopped) {
        endOfStream_ = false;
        completeSent_ = false;
    }
    state_ = State_Paused;
    Wake();
    return S_OK;
}

STDMETHODIMP VideoRenderer::Run(REFERENCE_TIME start) {
    bool notify = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The clock time at which sample time zero falls. It is stored before the wake, so a held
        // sample is timed against the new run.
        runStart_ = start;
        state_ = State_Running;
        // The stream ended while paused: report it now.
        if (endOfStream_ && !completeSent_) {
            completeSent_ = true;
            notify = true;
        }
        Wake();
    }
    if (notify && eventSink_)
        eventSink_->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
    return S_OK;
}

// The timeout is ignored because state changes take effect at once; Pause does not wait for a
// first picture.
STDMETHODIMP VideoRenderer::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock_);
    *state = state_;
    return S_OK;
}

STDMETHODIMP VideoRenderer::SetSyncSource(IReferenceClock* clock) {
    std::lock_guard<std::mutex> guard(lock_);
    // A null clock is allowed: Deliver then draws each sample as it arrives.
    clock_ = HoldReference(clock);
    return S_OK;
}

STDMETHODIMP VideoRenderer::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock_);
    *clock = HoldReference(clock_.get()).detach();
    return S_OK;
}

STDMETHODIMP VideoRenderer::EnumPins(IEnumPins** pins) {
    if (!pins) return E_POINTER;
    pin_.AddRef();
    *pins = new PinEnumerator({static_cast<IPin*>(&pin_)}, AddRefPin);
    return S_OK;
}

STDMETHODIMP VideoRenderer::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin) return E_POINTER;
    if (wcscmp(id, kPinId) != 0) {
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    *pin = &pin_;
    pin_.AddRef();
    return S_OK;
}

STDMETHODIMP VideoRenderer::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    wcscpy(info->achName, name_);
    // The graph is handed out with a reference for the caller to release.
    info->pGraph = graph_;
    if (graph_) graph_->AddRef();
    return S_OK;
}

STDMETHODIMP VideoRenderer::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    std::lock_guard<std::mutex> guard(lock_);
    // Kept without a reference, since the graph holds its filters and a counted pointer back would
    // keep both alive. A null graph means the filter is leaving, and the event sink goes with it.
    graph_ = graph;
    eventSink_ = nullptr;
    if (graph) {
        ComPtr<IMediaEventSink> sink;
        // Not held: the graph outlives its membership.
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, sink.put_void()))) eventSink_ = sink.get();
    }
    name_[0] = 0;
    if (name) wcsncpy(name_, name, 127);
    return S_OK;
}

STDMETHODIMP VideoRenderer::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

// Tells the graph that this filter is a renderer, so its EC_COMPLETE counts towards the end of
// playback.
STDMETHODIMP_(ULONG) VideoRenderer::GetMiscFlags() { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

// The lock covers only the lookup; the returned reference keeps the upstream interface alive
// afterwards. A seek made under lock_ would deadlock, since upstream answers it with BeginFlush on
// our pin, which takes the same lock.
ComPtr<IMediaSeeking> VideoRenderer::UpstreamSeeking() {
    std::lock_guard<std::mutex> guard(lock_);
    ComPtr<IMediaSeeking> seeking;
    if (connected_) connected_->QueryInterface(IID_IMediaSeeking, seeking.put_void());
    return seeking;
}

// Expands to a whole method body whose last statement is completed by the semicolon at the place
// of use. With no connection, or no seeking upstream, the method returns E_NOTIMPL.
#define LV_PASS_UPSTREAM(call)                                    \
    ComPtr<IMediaSeeking> upstream = UpstreamSeeking();           \
    if (!upstream) return E_NOTIMPL;                              \
    return upstream->call

STDMETHODIMP VideoRenderer::GetCapabilities(DWORD* caps) { LV_PASS_UPSTREAM(GetCapabilities(caps)); }
STDMETHODIMP VideoRenderer::CheckCapabilities(DWORD* caps) { LV_PASS_UPSTREAM(CheckCapabilities(caps)); }
STDMETHODIMP VideoRenderer::IsFormatSupported(const GUID* format) { LV_PASS_UPSTREAM(IsFormatSupported(format)); }
STDMETHODIMP VideoRenderer::QueryPreferredFormat(GUID* format) { LV_PASS_UPSTREAM(QueryPreferredFormat(format)); }
STDMETHODIMP VideoRenderer::GetTimeFormat(GUID* format) { LV_PASS_UPSTREAM(GetTimeFormat(format)); }
STDMETHODIMP VideoRenderer::IsUsingTimeFormat(const GUID* format) { LV_PASS_UPSTREAM(IsUsingTimeFormat(format)); }
STDMETHODIMP VideoRenderer::SetTimeFormat(const GUID* format) { LV_PASS_UPSTREAM(SetTimeFormat(format)); }
STDMETHODIMP VideoRenderer::GetDuration(LONGLONG* duration) { LV_PASS_UPSTREAM(GetDuration(duration)); }
STDMETHODIMP VideoRenderer::GetStopPosition(LONGLONG* stop) { LV_PASS_UPSTREAM(GetStopPosition(stop)); }
// The position is the one upstream reports, not the time of the picture on the display.
STDMETHODIMP VideoRenderer::GetCurrentPosition(LONGLONG* current) { LV_PASS_UPSTREAM(GetCurrentPosition(current)); }
STDMETHODIMP VideoRenderer::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                              const GUID* sourceFormat) {
    LV_PASS_UPSTREAM(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
STDMETHODIMP VideoRenderer::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
    LV_PASS_UPSTREAM(SetPositions(current, currentFlags, stop, stopFlags));
}
STDMETHODIMP VideoRenderer::GetPositions(LONGLONG* current, LONGLONG* stop) { LV_PASS_UPSTREAM(GetPositions(current, stop)); }
STDMETHODIMP VideoRenderer::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    LV_PASS_UPSTREAM(GetAvailable(earliest, latest));
}
STDMETHODIMP VideoRenderer::SetRate(double rate) { LV_PASS_UPSTREAM(SetRate(rate)); }
STDMETHODIMP VideoRenderer::GetRate(double* rate) { LV_PASS_UPSTREAM(GetRate(rate)); }
STDMETHODIMP VideoRenderer::GetPreroll(LONGLONG* preroll) { LV_PASS_UPSTREAM(GetPreroll(preroll)); }

#undef LV_PASS_UPSTREAM

}  // namespace lv::video
