#pragma once
// One open file played through FFmpeg: a reader thread (av_read_frame into bounded packet
// queues), a video decoder (with its own frame threads) that converts each frame once into
// a picture for the display, a sound thread (SoundLoop: decode, resample to the device's
// mix format, WASAPI out) and a presenter thread that shows each picture when its time
// comes and drops late ones. Every thread is started by Start and joined by the
// destructor. While paused nothing decodes: the decoders wait on full queues and the
// presenter holds the picture.
//
// Time: one timeline over all passes of a looping file (pass N starts where pass N-1
// ended), so a loop needs no seek of the clock. The master clock is the sound device's
// position while it follows real time, else QueryPerformanceCounter; sound is queued at
// most about 100 ms ahead of it.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FFmpegHandles.h"
#include "base/Handles.h"
#include "FrameDisplay.h"
#include "MediaClock.h"
#include "PacketQueues.h"
#include "PictureConverter.h"

namespace lv::video {

// What the creating thread hears, posted from the media threads.
struct PipelineEvents {
    std::function<void()> firstPicture;  // the first picture after open or a seek is on screen
    std::function<void()> endOfFile;     // played to the end without looping
};

// What FFmpeg's blocking calls ask between reads: give up past the open's deadline or
// once the pipeline stops. The file's I/O keeps a pointer to it for the file's lifetime.
struct InterruptState {
    std::atomic<int64_t> deadlineUs{INT64_MAX};
    std::atomic<bool> aborted{false};
};

// The file as FFmpeg opened it, before any thread runs.
struct OpenedMedia {
    std::unique_ptr<InterruptState> interrupt = std::make_unique<InterruptState>();  // outlives format
    UniqueFormat format;
    int videoStream = -1;
    int audioStream = -1;
    UniqueCodec video;
    UniqueCodec audio;
};

enum class OpenResult { Opened, NotMedia, NoVideoDecoder, TooLarge };

// Opens path (UTF-8) within a few seconds. NoVideoDecoder leaves media.format open so the
// caller can name the codec; the rest of media is set only for Opened.
OpenResult OpenMedia(const std::string& pathUtf8, OpenedMedia* media);
// The name the missing-decoder event gives the file's video codec ("H.264", "HEVC", or
// the stream's FourCC); empty when there is no video stream.
std::string VideoCodecName(const AVFormatContext* format);

class MediaPipeline {
public:
    MediaPipeline(OpenedMedia media, FrameDisplay& display, PipelineEvents events);
    ~MediaPipeline();
    MediaPipeline(const MediaPipeline&) = delete;
    MediaPipeline& operator=(const MediaPipeline&) = delete;

    void Start(bool loop);
    void Pause();
    void Play();
    void SetVolume(int volume);  // 0..100
    void SetLoop(bool loop) { loop_ = loop; }
    // Lands on the frame at positionMs: the keyframe before it, decoded forward.
    void Seek(int64_t positionMs);

    int64_t DurationMs() const;
    int64_t PositionMs();
    SIZE VideoSize() const;
    bool hasVideo() const { return videoCodec_ != nullptr; }
    int droppedFrames() const { return dropped_.load(); }

private:
    // A decoded frame waiting for its time; it is converted just before it is shown, so
    // a late one costs no conversion and only the decoder's own buffers are queued.
    struct TimedPicture {
        UniqueFrame frame;
        int64_t timeUs = 0;
        int64_t durationUs = 0;
        int serial = 0;
        bool endOfFile = false;
    };
    // Decoded pictures waiting for their time; a few at most.
    class PictureQueue {
    public:
        static constexpr size_t kCapacity = 3;
        bool Push(TimedPicture item, const std::atomic<bool>& aborted);
        void Flush(int serial);
        void Wake();
        std::mutex lock;
        std::condition_variable changed;
        std::deque<TimedPicture> items;
        int serial = 0;
    };

    void ReadLoop();
    void DecodeVideoLoop();
    void PresentLoop();
    void AudioLoop();
    // The sound thread's first word: whether the device opened. Only the first report
    // counts (a thread that fails before it reports false on its way out).
    void ReportSoundOpened(bool opened);

    // Reader helpers.
    void SeekTo(int64_t targetUs);
    bool EndPass();
    void PushMarkers(QueuedPacket::Kind kind);
    int64_t PacketTimeUs(const AVPacket* packet, int64_t value) const;
    // Video helpers.
    void OutputVideoFrames(int serial, int64_t offsetUs);
    // Presenter helpers.
    void StartClockAt(int64_t timeUs, int serial);

    int64_t StreamStartUs(int stream) const;
    int64_t PassOffsetAt(int64_t timelineUs);

    OpenedMedia media_;
    AVCodecContext* videoCodec_ = nullptr;
    AVCodecContext* audioCodec_ = nullptr;
    FrameDisplay& display_;
    PipelineEvents events_;

    std::atomic<bool> aborted_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> loop_{true};
    std::atomic<int> volume_{100};
    std::atomic<int> dropped_{0};

    PacketQueues packets_;
    int64_t nextVideoUs_ = 0;      // video decoder thread
    int64_t lastQueuedQpc_ = 0;    // video decoder thread
    PictureQueue pictures_;
    MediaClock clock_;

    // Reader state and requests.
    std::mutex readerLock_;
    std::condition_variable readerWake_;
    bool seekRequested_ = false;
    int64_t seekTargetUs_ = 0;
    int serial_ = 0;                 // reader's; a seek makes a new one
    int64_t passOffsetUs_ = 0;       // timeline time of the current pass's start
    int64_t passEndUs_ = 0;          // latest packet end seen in this pass (stream time)
    int passPackets_ = 0;
    std::deque<int64_t> passStarts_;  // timeline starts of recent passes (guarded by timelineLock_)
    std::mutex timelineLock_;
    std::atomic<int64_t> pendingSeekUs_{-1};  // shown as the position until the seek lands
    std::atomic<int64_t> shownUs_{-1};        // timeline time of the picture on screen
    std::atomic<int64_t> decodeFromUs_{0};    // frames and samples before this are skipped
    std::atomic<int> decodeFromSerial_{-1};

    // Sound (SoundLoop). Start waits on the event for the device's answer; the event is
    // Start's own and gone when it returns.
    std::atomic<HANDLE> soundAnswered_{nullptr};
    std::atomic<bool> soundOpened_{false};
    UniqueHandle audioWake_;  // set on pause, play, seek and the end

    std::thread reader_, videoDecoder_, presenter_, audio_;
};

}  // namespace lv::video
