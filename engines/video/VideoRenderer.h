#pragma once
// Our DirectShow video renderer: one input pin taking planar 4:2:0 (or 32-bit RGB),
// presenting each sample at its time on the graph clock into a FrameDisplay. It holds
// the sample while paused, so a paused graph does no decoding work.
#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "DirectShowHelpers.h"
#include "FrameDisplay.h"
#include "base/Handles.h"

namespace lv::video {

enum class PixelLayout { I420, YV12, Bgra32 };

// What the connected decoder delivers.
struct FrameFormat {
    PixelLayout layout = PixelLayout::I420;
    int width = 0;
    int height = 0;
    int stride = 0;        // bytes per row of the first plane
    int chromaStride = 0;  // bytes per row of each chroma plane
    bool bottomUp = false; // RGB DIBs with positive height
};

class VideoRenderer;

class RendererInputPin final : public IPin, public IMemInputPin {
public:
    explicit RendererInputPin(VideoRenderer& filter) : filter_(filter) {}

    // IUnknown: lifetime is the filter's.
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPin
    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG* count) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override;

    // IMemInputPin
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator*, BOOL) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
    STDMETHODIMP ReceiveCanBlock() override;

private:
    VideoRenderer& filter_;
};

class VideoRenderer final : public IBaseFilter, public IAMFilterMiscFlags, public IMediaSeeking {
public:
    // onFirstFrame runs on the media thread after the first frame since the last
    // connection, flush or stop is drawn; keep it to a PostMessage.
    VideoRenderer(FrameDisplay& display, std::function<void()> onFirstFrame);
    // Cuts the renderer off its display; returns once no frame is being drawn.
    void Detach();
    ~VideoRenderer();

    bool IsConnected();
    // The connected video size (0 when not connected).
    SIZE VideoSize();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPersist / IMediaFilter / IBaseFilter
    STDMETHODIMP GetClassID(CLSID* id) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

    // IAMFilterMiscFlags
    STDMETHODIMP_(ULONG) GetMiscFlags() override;

    // IMediaSeeking: passed to the upstream pin.
    STDMETHODIMP GetCapabilities(DWORD* caps) override;
    STDMETHODIMP CheckCapabilities(DWORD* caps) override;
    STDMETHODIMP IsFormatSupported(const GUID* format) override;
    STDMETHODIMP QueryPreferredFormat(GUID* format) override;
    STDMETHODIMP GetTimeFormat(GUID* format) override;
    STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
    STDMETHODIMP SetTimeFormat(const GUID* format) override;
    STDMETHODIMP GetDuration(LONGLONG* duration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                   const GUID* sourceFormat) override;
    STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
    STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    STDMETHODIMP SetRate(double rate) override;
    STDMETHODIMP GetRate(double* rate) override;
    STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

private:
    friend class RendererInputPin;

    static bool AcceptType(const AM_MEDIA_TYPE* type, FrameFormat* format);
    ComPtr<IMediaSeeking> UpstreamSeeking();
    HRESULT Deliver(IMediaSample* sample);
    bool PresentToDisplay(const FrameFormat& format, const BYTE* data, size_t length);
    void Wake() { SetEvent(wake_.get()); }

    std::atomic<ULONG> references_{1};
    RendererInputPin pin_;
    // The display belongs to the player and may go before a late sample from a decoder
    // thread arrives: presenting happens only under displayLock_ and never after Detach.
    std::mutex displayLock_;
    FrameDisplay* display_;
    std::function<void()> onFirstFrame_;

    std::mutex lock_;
    UniqueHandle wake_;
    FILTER_STATE state_ = State_Stopped;
    REFERENCE_TIME runStart_ = 0;
    ComPtr<IReferenceClock> clock_;
    IFilterGraph* graph_ = nullptr;        // not held: the graph holds us
    IMediaEventSink* eventSink_ = nullptr; // not held, same reason
    WCHAR name_[128] = {};
    ComPtr<IPin> connected_;
    AM_MEDIA_TYPE mediaType_{};
    FrameFormat format_{};
    bool flushing_ = false;
    bool endOfStream_ = false;
    bool completeSent_ = false;
    bool shownSinceStart_ = false;  // a frame was drawn since the last stop/flush
    bool firstFrameReported_ = false;
    DWORD lastDrawTick_ = 0;  // media thread only
};

}  // namespace lv::video
