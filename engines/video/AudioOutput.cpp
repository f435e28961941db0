/*
 * Opens the default playback device through WASAPI, adopts its mix format and copies scaled
 * samples into the device buffer. Callers read the format from the accessors after Open succeeds
 * and must hand Write interleaved samples in exactly that format, since nothing is converted here
 * but the volume. Padding, Write and Reset use client_ or render_ unchecked, so they need a
 * successful Open first. running_ tracks whether the client was started, and it decides what
 * Start, Stop and Close do.
 */
#include "AudioOutput.h"

#include <ksmedia.h>

#include <cstring>
#include <memory>

#include "base/Log.h"

namespace lv::video {
namespace {

// mingw's headers declare these without __uuidof support.
const CLSID kMMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID kIMMDeviceEnumerator = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const IID kIAudioClient = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
const IID kIAudioRenderClient = {0xF294ACFC, 0x3146, 0x4483, {0xA7, 0xBF, 0xAD, 0xDC, 0xA7, 0xC2, 0x60, 0xE2}};
const GUID kSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

struct CoTaskFreer {
    void operator()(void* p) const { CoTaskMemFree(p); }
};

// An extensible format keeps its real type in SubFormat, readable when cbSize covers the 22 bytes
// that follow a plain WAVEFORMATEX. Extensible float with 32 bits gives FLT; 24-bit PCM gives
// NONE, which makes OpenClient refuse the device.
AVSampleFormat SampleFormatOf(const WAVEFORMATEX* format) {
    bool isFloat = format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    bool isPcm = format->wFormatTag == WAVE_FORMAT_PCM;
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        auto* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format);
        isFloat = IsEqualGUID(extensible->SubFormat, kSubtypeFloat);
        isPcm = IsEqualGUID(extensible->SubFormat, kSubtypePcm);
    }
    if (isFloat && format->wBitsPerSample == 32) return AV_SAMPLE_FMT_FLT;
    if (isPcm && format->wBitsPerSample == 16) return AV_SAMPLE_FMT_S16;
    if (isPcm && format->wBitsPerSample == 32) return AV_SAMPLE_FMT_S32;
    return AV_SAMPLE_FMT_NONE;
}

}  // namespace

// layout_ outlives Close, so it is freed here.
AudioOutput::~AudioOutput() {
    Close();
    av_channel_layout_uninit(&layout_);
}

// Keeps event_, so a handle taken from event() stays valid when the device is opened again.
void AudioOutput::Close() {
    if (client_ && running_) client_->Stop();
    running_ = false;
    render_.reset();
    client_.reset();
}

bool AudioOutput::Open() {
    Close();
    if (OpenClient()) return true;
    Close();  // a half-made client counts as none
    return false;
}

bool AudioOutput::OpenClient() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    HRESULT hr = CoCreateInstance(kMMDeviceEnumerator, nullptr, CLSCTX_ALL, kIMMDeviceEnumerator, enumerator.put_void());
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "no audio device enumerator; playing without sound");
        return false;
    }
    ComPtr<IMMDevice> device;
    hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put());
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "no default audio device; playing without sound");
        return false;
    }
    hr = device->Activate(kIAudioClient, CLSCTX_ALL, nullptr, client_.put_void());
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "IMMDevice::Activate(IAudioClient)");
        return false;
    }
    WAVEFORMATEX* raw = nullptr;
    hr = client_->GetMixFormat(&raw);
    if (FAILED(hr) || !raw) {
        LV_LOG_HRESULT(hr, "IAudioClient::GetMixFormat");
        return false;
    }
    // GetMixFormat hands over COM task memory; the holder frees it on every return below.
    std::unique_ptr<WAVEFORMATEX, CoTaskFreer> mix(raw);
    sampleFormat_ = SampleFormatOf(mix.get());
    if (sampleFormat_ == AV_SAMPLE_FMT_NONE) {
        LV_LOG_ERROR("audio mix format tag %u with %u bits is not one we write", mix->wFormatTag, mix->wBitsPerSample);
        return false;
    }
    sampleRate_ = static_cast<int>(mix->nSamplesPerSec);
    channels_ = mix->nChannels;
    // Covers all channels: stereo float is 2 * 4 = 8 bytes.
    bytesPerFrame_ = mix->nBlockAlign;
    uint64_t mask = 0;
    if (mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE && mix->cbSize >= 22)
        mask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mix.get())->dwChannelMask;
    av_channel_layout_uninit(&layout_);
    // A plain format has no mask, and a mask may name a different number of speakers than there
    // are channels. Either way FFmpeg's default layout for the channel count is used, so layout_
    // and channels_ agree.
    if (mask == 0 || av_channel_layout_from_mask(&layout_, mask) < 0 || layout_.nb_channels != channels_) {
        av_channel_layout_uninit(&layout_);
        av_channel_layout_default(&layout_, channels_);
    }
    // Auto-reset, so one wait consumes one signal; made once and reused by later opens.
    if (!event_) event_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!event_) {
        LV_LOG_LAST_ERROR("CreateEvent for the audio device");
        return false;
    }
    // Shared mode takes no period from the caller, hence the 0. kBufferHns is in 100 ns units:
    // 1,000,000 of them are 100 ms.
    hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, kBufferHns, 0, mix.get(),
                             nullptr);
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "IAudioClient::Initialize");
        return false;
    }
    // These calls need an initialized client, and an event-driven client cannot start before its
    // event is set. The device may grant a larger buffer than requested, so its size is read back.
    if (FAILED(hr = client_->SetEventHandle(event_.get())) || FAILED(hr = client_->GetBufferSize(&bufferFrames_)) ||
        FAILED(hr = client_->GetService(kIAudioRenderClient, render_.put_void()))) {
        LV_LOG_HRESULT(hr, "setting up the audio client");
        return false;
    }
    return true;
}

bool AudioOutput::Padding(UINT32* frames) {
    HRESULT hr = client_->GetCurrentPadding(frames);
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "IAudioClient::GetCurrentPadding");
        return false;
    }
    return true;
}

// frames must fit in the free space, bufferFrames() minus Padding, or GetBuffer fails. A
// successful GetBuffer has to be paired with ReleaseBuffer for the same packet.
bool AudioOutput::Write(const uint8_t* data, UINT32 frames, float volume) {
    BYTE* buffer = nullptr;
    HRESULT hr = render_->GetBuffer(frames, &buffer);
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "IAudioRenderClient::GetBuffer(%u)", frames);
        return false;
    }
    size_t samples = static_cast<size_t>(frames) * channels_;
    // bytesPerFrame_ / channels_ is the size of one sample, such as 8 / 2 = 4 for stereo float.
    if (!data || volume <= 0.0f) {
        std::memset(buffer, 0, samples * (bytesPerFrame_ / channels_));
    } else if (sampleFormat_ == AV_SAMPLE_FMT_FLT) {
        auto* in = reinterpret_cast<const float*>(data);
        auto* out = reinterpret_cast<float*>(buffer);
        for (size_t i = 0; i < samples; ++i) out[i] = in[i] * volume;
    } else if (sampleFormat_ == AV_SAMPLE_FMT_S16) {
        auto* in = reinterpret_cast<const int16_t*>(data);
        auto* out = reinterpret_cast<int16_t*>(buffer);
        // The cast drops the fraction: -3 at volume 0.5 becomes -1.
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(in[i] * volume);
    } else {
        auto* in = reinterpret_cast<const int32_t*>(data);
        auto* out = reinterpret_cast<int32_t*>(buffer);
        // Goes through double because a float holds 24 significant bits and would round large
        // 32-bit samples.
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int32_t>(in[i] * static_cast<double>(volume));
    }
    hr = render_->ReleaseBuffer(frames, 0);
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "IAudioRenderClient::ReleaseBuffer");
        return false;
    }
    return true;
}

// A failed start leaves running_ false, so the next call tries again.
void AudioOutput::Start() {
    if (running_) return;
    HRESULT hr = client_->Start();
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "IAudioClient::Start");
    running_ = SUCCEEDED(hr);
}

void AudioOutput::Stop() {
    if (!running_) return;
    HRESULT hr = client_->Stop();
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "IAudioClient::Stop");
    running_ = false;
}

// WASAPI refuses to reset a running stream, so Stop comes first.
void AudioOutput::Reset() {
    Stop();
    HRESULT hr = client_->Reset();
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "IAudioClient::Reset");
}

}  // namespace lv::video
