#pragma once
// The pipeline's sound thread: decodes the sound stream, resamples it to the device's mix
// format and writes it to WASAPI, paced by the media clock (queued at most about 100 ms
// ahead of it). While the device plays at real time its position is the master clock.
// Resting (paused, or played to the end) holds no sound client: even a stopped one keeps
// Wine's sound timer waking every 10 ms.
//
// Three parts: SoundDecoder (packets to pending sound in the device's format, skipping
// what lies before a seek's target), DeviceClockCheck (is the device following real
// time?) and SoundLoop (the device, the epoch and the writing).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "AudioOutput.h"
#include "FFmpegHandles.h"
#include "MediaClock.h"
#include "PacketQueues.h"

namespace lv::video {

// Queued sound at most this far ahead of the clock.
inline constexpr int64_t kAudioAheadUs = 100'000;
// Timestamps this far apart in the sound are a gap to fill or an overlap to drop.
inline constexpr int64_t kAudioSlackUs = 20'000;

// Decoded sound in the device's format, waiting to be written.
struct PendingSound {
    std::vector<uint8_t> bytes;
    size_t offsetFrames = 0;
    size_t frames = 0;
    int64_t startUs = 0;  // timeline time of the frame at offsetFrames
    bool empty() const { return offsetFrames >= frames; }
    size_t left() const { return frames - offsetFrames; }
};

// Where a seek asked to land: sound of that serial before the time is decoded only to
// reach it. Written by the reader.
struct SkipTarget {
    const std::atomic<int64_t>& fromUs;
    const std::atomic<int>& serial;
};

// The sound stream's packets decoded into sound in the device's format, one serial (the
// run since open or the last seek) at a time.
class SoundDecoder {
public:
    SoundDecoder(AVCodecContext* codec, const AVStream* stream, int64_t streamStartUs, const AudioOutput& device);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Decodes until sound is pending; false when nothing more is queued right now. A
    // packet of a new serial drops everything of the old one first and sets *newSerial.
    bool Refill(PacketQueues& packets, const SkipTarget& skip, bool* newSerial);
    // The next count frames of pending sound, taken.
    const uint8_t* Take(size_t count);
    // Drops up to count frames of pending sound (an overlap).
    void Drop(size_t count);

    const PendingSound& pending() const { return pending_; }
    int serial() const { return serial_; }
    // The serial's end of file has been decoded.
    bool endOfFile() const { return endOfFile_; }

private:
    void StartSerial(int serial);
    bool ConfigureResampler(const AVFrame* frame);
    // Resamples the decoded frame into pending; false when nothing came of it.
    bool Resample(int64_t startUs, const SkipTarget& skip);

    AVCodecContext* codec_;
    const AVStream* stream_;
    const int64_t streamStartUs_;
    const AudioOutput& device_;
    UniqueFrame frame_;
    UniqueResampler resampler_;
    AVChannelLayout resamplerIn_{};
    int resamplerInRate_ = 0;
    AVSampleFormat resamplerInFormat_ = AV_SAMPLE_FMT_NONE;
    PendingSound pending_;
    int serial_ = -1;
    int64_t offsetUs_ = 0;       // timeline offset of the pass being decoded
    int64_t nextDecodedUs_ = 0;  // for frames without a timestamp
    bool drained_ = false;       // a pass's end was sent: waiting for the decoder's last frames
    bool endOfFile_ = false;
    int complaints_ = 0;
};

// Is the device following real time? Judged over windows of at least a second, from a
// second into an epoch: the position must move at real time, few periods may starve, and
// the device must hold about what it was given (a device that takes samples faster than
// real time, as Wine's null device does, holds little while writes are paced by the
// clock). A device found wanting is never the master again for the rest of the file.
class DeviceClockCheck {
public:
    explicit DeviceClockCheck(int sampleRate) : sampleRate_(sampleRate) {}
    // A new window starts at the next judgement (after a seek, a rest).
    void Restart() { windowQpc_ = 0; }
    // One wake of the sound thread with the device holding padding frames.
    void CountWake(UINT32 padding, bool starved);
    // With the device played up to playedUs (timeline) at qpcUs: whether it may be the
    // master clock, when a window has closed; nothing otherwise.
    std::optional<bool> Judge(int64_t playedUs, int64_t qpcUs, int64_t epochStartQpcUs);

private:
    void OpenWindow(int64_t playedUs, int64_t qpcUs);

    const int sampleRate_;
    bool masterAllowed_ = true;
    int64_t windowQpc_ = 0;
    int64_t windowPlayedUs_ = 0;
    int wakes_ = 0;
    int starved_ = 0;
    int64_t paddingSum_ = 0;
};

// What the sound thread shares with the rest of its pipeline.
struct SoundContext {
    const std::atomic<bool>& aborted;
    const std::atomic<bool>& paused;
    const std::atomic<int>& volume;  // 0..100
    HANDLE wake;                     // set on pause, play, seek and the end
    PacketQueues& packets;
    MediaClock& clock;
    SkipTarget skip;
    // The clock starts with the first picture; without a video, or with the picture
    // late, the sound starts it through this.
    bool hasVideo;
    std::function<void(int64_t timeUs, int serial)> startClock;
};

class SoundLoop {
public:
    SoundLoop(const SoundContext& context, AVCodecContext* codec, const AVStream* stream, int64_t streamStartUs);
    SoundLoop(const SoundLoop&) = delete;
    SoundLoop& operator=(const SoundLoop&) = delete;

    // The sound thread's body, until the pipeline aborts or the device fails. reportOpened
    // hears at once, and once only, whether there is a device; without one the file plays
    // silently.
    void Run(const std::function<void(bool)>& reportOpened);

private:
    bool Refill();
    // What a new serial (a seek) does to the device and the epoch.
    void StartSerial();
    // The epoch starts once the clock runs for this serial; false until then.
    bool StartEpoch(bool haveSound);
    // Writes pending sound (silence over gaps) up to kAudioAheadUs past the clock.
    void WriteAhead(UINT32 padding);
    // The device's position: checked against real time, and the master clock while it holds.
    void FollowDevice(UINT32 padding);
    void Rest();
    bool Reopen();

    int64_t FramesToUs(int64_t frames) const;
    int64_t UsToFrames(int64_t us) const;
    int64_t WrittenUpToUs() const { return epochBaseUs_ + FramesToUs(static_cast<int64_t>(framesWritten_)); }

    SoundContext context_;
    AVCodecContext* codec_;
    const AVStream* stream_;
    int64_t streamStartUs_;
    // Run's own, while it runs: they live on the sound thread inside its COM apartment.
    AudioOutput* device_ = nullptr;
    SoundDecoder* decoder_ = nullptr;
    DeviceClockCheck* check_ = nullptr;
    // The device's format as first opened: a reopened client must match it.
    int rate_ = 0;
    int bytesPerFrame_ = 0;
    AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;

    bool running_ = false;  // the device is started
    bool master_ = false;   // the device's position is the master clock
    // The epoch: from the clock's start (open or seek) the device plays continuously.
    bool epochStarted_ = false;
    int64_t epochBaseUs_ = 0;
    uint64_t framesWritten_ = 0;
    int64_t waitingSinceQpc_ = 0;
    int64_t epochStartQpc_ = 0;
};

}  // namespace lv::video
