#pragma once
// Sound out through WASAPI in shared mode, event-driven: a 10 ms period and a buffer of
// about 100 ms in the device's own mix format. Lives on the audio thread (COM MTA).
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <cstdint>

#include "base/Handles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace lv::video {

class AudioOutput {
public:
    static constexpr REFERENCE_TIME kBufferHns = 100 * 10000;
    static constexpr REFERENCE_TIME kPeriodHns = 10 * 10000;

    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False when there is no device (or it refuses us); logged. Opens again after Close,
    // signalling the same event.
    bool Open();
    // Releases the client: even a stopped one keeps Wine's sound timer waking every 10 ms.
    void Close();
    bool isOpen() const { return static_cast<bool>(client_); }
    HANDLE event() const { return event_.get(); }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // The mix format as FFmpeg names it: float or 16-bit, interleaved.
    AVSampleFormat sampleFormat() const { return sampleFormat_; }
    const AVChannelLayout& layout() const { return layout_; }
    int bytesPerFrame() const { return bytesPerFrame_; }

    UINT32 bufferFrames() const { return bufferFrames_; }
    // Frames written but not yet played; false when the device is gone.
    bool Padding(UINT32* frames);
    // Copies frames (or silence when data is null) into the device buffer, scaled by volume.
    bool Write(const uint8_t* data, UINT32 frames, float volume);
    void Start();
    void Stop();
    // Stops and drops what the device holds.
    void Reset();

private:
    bool OpenClient();

    // First, so it is closed last: the client signals it until it is released, and a
    // closed handle's value is soon another object's.
    UniqueHandle event_;
    ComPtr<IAudioClient> client_;
    ComPtr<IAudioRenderClient> render_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int bytesPerFrame_ = 0;
    AVSampleFormat sampleFormat_ = AV_SAMPLE_FMT_NONE;
    AVChannelLayout layout_{};
    UINT32 bufferFrames_ = 0;
    bool running_ = false;
};

}  // namespace lv::video
