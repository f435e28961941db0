/*
 * Opens a media file with FFmpeg and plays it on up to four threads: packets go from ReadLoop to
 * DecodeVideoLoop and AudioLoop, and pictures go on through pictures_ to PresentLoop. A serial
 * ties the stages together: Seek only leaves a request, and the reader carries it out in SeekTo,
 * which raises serial_ and flushes both queues, so that a picture of an older serial is refused.
 * clock_ starts with the first picture or sound of a serial and then paces the presenter. Start
 * settles whether there is sound before the reader runs, and the destructor raises the abort flags
 * before it wakes and joins the threads.
 */
#include "MediaPipeline.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "SoundLoop.h"
#include "base/Log.h"

namespace lv::video {
namespace {

// One budget for avformat_open_input and avformat_find_stream_info together, since OpenMedia sets
// the deadline once before both.
constexpr int64_t kOpenTimeoutUs = 4'500'000;
// Beyond 4096 x 2304 a stream is refused: a bounded working set on a 32-bit process.
constexpr int64_t kMaxPixels = 4096LL * 2304;
// Frame threads of the video decoder: two keep up with 1080p HEVC and hold the peak
// working set under 120 MB (bench/video); four cost 18 MB more for no less CPU.
constexpr int kMaxVideoThreads = 2;
// dav1d on one thread kept up with 1080p and cost the least CPU (bench/video).
constexpr int kDav1dThreads = 1;
// A picture is shown at least this often, however late the decoder runs.
constexpr int64_t kMaxDropRunUs = 250'000;

// FFmpeg calls this during blocking I/O, and a nonzero answer makes the running call give up with
// an error. With the deadline at INT64_MAX only the abort flag can end a read.
int Interrupted(void* opaque) {
    auto* state = static_cast<InterruptState*>(opaque);
    return state->aborted.load() || QpcMicroseconds() > state->deadlineUs.load() ? 1 : 0;
}

// FFmpeg's own complaints go to the program's log, a bounded number per second: a
// damaged file can produce one for every packet.
void LogFromFFmpeg(void*, int level, const char* format, va_list arguments) {
    // FFmpeg's level numbers grow as messages matter less, so this drops warnings, information and
    // debug output.
    if (level > AV_LOG_ERROR) return;
    // FFmpeg may log from several threads at once, its own decoder threads included, so the window
    // and the count are shared under one lock.
    static std::mutex lock;
    static int64_t secondStart = 0;
    static int lines = 0;
    std::lock_guard<std::mutex> guard(lock);
    int64_t now = QpcMicroseconds();
    // The window opens with the first message after the last one ran out, not on a whole second.
    // Within it, messages 1 to 5 are logged and the sixth onwards are only counted.
    if (now - secondStart > kSecondUs) {
        secondStart = now;
        lines = 0;
    }
    if (++lines > 5) return;
    char text[512];
    // A longer message is cut to 511 characters and still ends in a null, which strlen below
    // relies on.
    std::vsnprintf(text, sizeof text, format, arguments);
    size_t length = std::strlen(text);
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[--length] = 0;
    LV_LOG_WARN("FFmpeg: %s", text);
}

// One processor gives 1 thread, eight give 2.
int VideoThreads() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::clamp(static_cast<int>(info.dwNumberOfProcessors), 1, kMaxVideoThreads);
}

// Gives back an opened decoder, or null after logging the reason. The limits and thread settings
// have to be in place before avcodec_open2, which creates the threads from them.
UniqueCodec OpenDecoder(const AVStream* stream, const AVCodec* decoder) {
    UniqueCodec codec(avcodec_alloc_context3(decoder));
    if (!codec) return nullptr;
    int result = avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (result < 0) {
        LV_LOG_ERROR("avcodec_parameters_to_context for %s: %s", decoder->name, AvErrorText(result).c_str());
        return nullptr;
    }
    codec->pkt_timebase = stream->time_base;
    if (decoder->type == AVMEDIA_TYPE_VIDEO) {
        // OpenMedia checks the size the container states; this holds the decoder to the same limit
        // if the stream itself turns out larger.
        codec->max_pixels = kMaxPixels;
        codec->thread_count = decoder->id == AV_CODEC_ID_AV1 ? kDav1dThreads : VideoThreads();
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    result = avcodec_open2(codec.get(), decoder, nullptr);
    if (result < 0) {
        LV_LOG_ERROR("avcodec_open2 for %s: %s", decoder->name, AvErrorText(result).c_str());
        return nullptr;
    }
    return codec;
}

// Takes the first real video stream in file order and gives -1 when there is none.
int VideoStreamOf(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        // A cover picture in a sound file is not the video.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

// Names the calling thread for debuggers and per-thread CPU figures (Windows 10, Wine 8).
void NameThisThread(const wchar_t* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up at run time because older Windows has no such export, and a direct import would
    // keep the program from loading there. Without it the thread simply stays unnamed.
    static auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetThreadDescription")));
    if (set) set(GetCurrentThread(), name);
}

}  // namespace

// Tries three sources in turn: the table of familiar names, FFmpeg's own codec name in capitals,
// and the stream's FourCC when FFmpeg does not know the codec. The result is also empty when the
// codec is unknown and the tag is zero.
std::string VideoCodecName(const AVFormatContext* format) {
    int index = VideoStreamOf(format);
    if (index < 0) return {};
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    static const struct {
        AVCodecID id;
        const char* name;
    } kNames[] = {
        {AV_CODEC_ID_H264, "H.264"},   {AV_CODEC_ID_HEVC, "HEVC"},         {AV_CODEC_ID_VP8, "VP8"},
        {AV_CODEC_ID_VP9, "VP9"},      {AV_CODEC_ID_AV1, "AV1"},           {AV_CODEC_ID_MPEG4, "MPEG-4"},
        {AV_CODEC_ID_MPEG2VIDEO, "MPEG-2"}, {AV_CODEC_ID_MPEG1VIDEO, "MPEG-1"}, {AV_CODEC_ID_MJPEG, "MJPEG"},
        {AV_CODEC_ID_WMV1, "WMV7"},    {AV_CODEC_ID_WMV2, "WMV8"},         {AV_CODEC_ID_WMV3, "WMV9"},
        {AV_CODEC_ID_VC1, "VC-1"},     {AV_CODEC_ID_THEORA, "Theora"},
    };
    for (const auto& known : kNames)
        if (known.id == parameters->codec_id) return known.name;
    if (parameters->codec_id != AV_CODEC_ID_NONE) {
        std::string name = avcodec_get_name(parameters->codec_id);
        // The cast to unsigned char matters: toupper is undefined for a negative char.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }
    if (!parameters->codec_tag) return {};
    char fourcc[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(fourcc, parameters->codec_tag);
    return fourcc;
}

// Opens the container, picks at most one video and one audio stream, and opens their decoders. A
// video stream that cannot be decoded fails the whole open, while sound that cannot be decoded is
// only dropped, as long as there is a picture.
OpenResult OpenMedia(const std::string& pathUtf8, OpenedMedia* media) {
    static std::once_flag logging;
    // The log callback is one setting for the whole process, so it is installed once however many
    // files are opened.
    std::call_once(logging, [] { av_log_set_callback(LogFromFFmpeg); });

    media->interrupt->deadlineUs = QpcMicroseconds() + kOpenTimeoutUs;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return OpenResult::NotMedia;
    // The callback keeps a raw pointer to the InterruptState. That object is on the heap, so its
    // address holds when OpenedMedia is moved into the pipeline.
    raw->interrupt_callback = {Interrupted, media->interrupt.get()};
    // On failure FFmpeg frees the context itself and nulls raw. That is why media->format takes
    // ownership only after success; owning it earlier would free it twice.
    int result = avformat_open_input(&raw, pathUtf8.c_str(), nullptr, nullptr);
    if (result < 0) {
        LV_LOG_WARN("FFmpeg cannot open the file: %s", AvErrorText(result).c_str());
        return OpenResult::NotMedia;
    }
    media->format.reset(raw);
    result = avformat_find_stream_info(raw, nullptr);
    // The deadline is the open's; reading later stops only when the pipeline does.
    media->interrupt->deadlineUs = INT64_MAX;
    if (result < 0) {
        LV_LOG_WARN("FFmpeg finds no streams: %s", AvErrorText(result).c_str());
        return OpenResult::NotMedia;
    }
    int video = VideoStreamOf(raw);
    // Passing the video stream makes FFmpeg prefer sound from the same program. A negative result
    // means no sound was found.
    int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    if (video < 0 && audio < 0) {
        LV_LOG_WARN("no picture or sound in the file");
        return OpenResult::NotMedia;
    }
    if (video >= 0) {
        const AVStream* stream = raw->streams[video];
        const AVCodecParameters* parameters = stream->codecpar;
        // Widened before multiplying, so that huge stated sizes cannot overflow an int. 4096 x
        // 2304 is 9,437,184 pixels and just passes; 7680 x 4320 is 33,177,600 and is refused.
        if (static_cast<int64_t>(parameters->width) * parameters->height > kMaxPixels) {
            LV_LOG_ERROR("video of %dx%d is larger than we play", parameters->width, parameters->height);
            return OpenResult::TooLarge;
        }
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (!decoder) {
            LV_LOG_WARN("no FFmpeg decoder for %s", VideoCodecName(raw).c_str());
            return OpenResult::NoVideoDecoder;
        }
        media->video = OpenDecoder(stream, decoder);
        if (!media->video) return OpenResult::NoVideoDecoder;
        media->videoStream = video;
    }
    if (audio >= 0) {
        const AVStream* stream = raw->streams[audio];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (decoder) media->audio = OpenDecoder(stream, decoder);
        if (media->audio) media->audioStream = audio;
        else LV_LOG_WARN("no decoder for the sound (%s); playing without it", avcodec_get_name(stream->codecpar->codec_id));
    }
    // Reached with neither stream when a file has only sound and its decoder is absent or did not
    // open.
    if (media->videoStream < 0 && media->audioStream < 0) return OpenResult::NotMedia;
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (static_cast<int>(i) != media->videoStream && static_cast<int>(i) != media->audioStream)
            raw->streams[i]->discard = AVDISCARD_ALL;
    return OpenResult::Opened;
}

namespace {

// A media thread's body: an exception ends the thread, logged, never the process.
template <typename Body>
std::thread GuardedThread(const char* name, Body body, std::function<void()> onFailure = {}) {
    // An exception that leaves a std::thread's function would end the process through
    // std::terminate. onFailure runs on the failing thread, after logging. The name is kept as a
    // bare pointer, so it has to be a literal or live as long as the thread.
    return std::thread([name, body = std::move(body), onFailure = std::move(onFailure)]() mutable {
        try {
            body();
        } catch (...) {
            LV_LOG_ERROR("the %s thread ends on an exception", name);
            LV_LOG_CAUGHT();
            if (onFailure) onFailure();
        }
    });
}

}  // namespace

// ---- picture queue ---------------------------------------------------------------

bool MediaPipeline::PictureQueue::Push(TimedPicture item, const std::atomic<bool>& aborted) {
    // Blocks the decoder while three pictures wait, which is what holds decoding back to the speed
    // of showing. False means the item was thrown away, because the pipeline stops or a flush has
    // moved the queue to another serial.
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return aborted || item.serial != serial || items.size() < kCapacity; });
    if (aborted || item.serial != serial) return false;
    items.push_back(std::move(item));
    changed.notify_all();
    return true;
}

// Changing the serial under the lock does two things: a decoder blocked in Push with an old
// picture wakes and gives up, and no old picture can enter after the clear.
void MediaPipeline::PictureQueue::Flush(int newSerial) {
    std::lock_guard<std::mutex> guard(lock);
    items.clear();
    serial = newSerial;
    changed.notify_all();
}

// The lock is taken though nothing in the queue changes. aborted_ and paused_ are set outside it,
// so a bare notify could fall between a waiter's check of the flag and its wait, and be lost.
void MediaPipeline::PictureQueue::Wake() {
    std::lock_guard<std::mutex> guard(lock);
    changed.notify_all();
}

// ---- pipeline --------------------------------------------------------------------

MediaPipeline::MediaPipeline(OpenedMedia media, FrameDisplay& display, PipelineEvents events)
    : media_(std::move(media)), display_(display), events_(std::move(events)),
      audioWake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    // Plain pointers into media_, which keeps ownership. Start sets audioCodec_ to null when there
    // is no sound, so from then on it tells whether sound is played, not whether the file has any.
    videoCodec_ = media_.video.get();
    audioCodec_ = media_.audio.get();
    packets_.Use(StreamKind::Video, videoCodec_ != nullptr);
    passStarts_.push_back(0);
}

// The flags come before the wake-ups, or a woken thread would find nothing changed and sleep
// again. Each stage may be blocked somewhere else: the reader in file I/O, a packet queue or
// readerWake_, the decoder in a queue, the presenter on pictures_, the sound thread on audioWake_.
// The joins come last, while the members the threads use still exist.
MediaPipeline::~MediaPipeline() {
    aborted_ = true;
    media_.interrupt->aborted = true;
    packets_.Abort();
    pictures_.Wake();
    {
        std::lock_guard<std::mutex> guard(readerLock_);
        readerWake_.notify_all();
    }
    if (audioWake_) SetEvent(audioWake_.get());
    for (std::thread* thread : {&reader_, &videoDecoder_, &presenter_, &audio_})
        if (thread->joinable()) thread->join();
}

void MediaPipeline::Start(bool loop) {
    loop_ = loop;
    if (audioCodec_) {
        // The device decides whether sound is read at all: none, and the file plays silently.
        // Its answer comes through an event that ends with this call. A future would leave its
        // shared state with the pipeline for its whole life, holding a condition variable's two
        // semaphores or none as the two threads happened to race.
        UniqueHandle answered(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        bool withSound = false;
        if (answered) {
            soundAnswered_ = answered.get();
            // A thread that fails before its answer must not leave the opener waiting for ever.
            audio_ = GuardedThread("sound", [this] { AudioLoop(); }, [this] { ReportSoundOpened(false); });
            WaitForSingleObject(answered.get(), INFINITE);
            // ReportSoundOpened stores the answer before it sets the event, so the value is
            // settled here.
            withSound = soundOpened_;
        } else {
            LV_LOG_LAST_ERROR("CreateEvent for the sound device's answer; playing without sound");
        }
        packets_.Use(StreamKind::Audio, withSound);
        if (!withSound) {
            // AudioLoop uses audioCodec_, so the thread has to be gone before the pointer is
            // cleared. The reader, started below, copies the outcome once and never looks again.
            if (audio_.joinable()) audio_.join();
            audioCodec_ = nullptr;
        }
    }
    reader_ = GuardedThread("reader", [this] { ReadLoop(); });
    if (videoCodec_) {
        videoDecoder_ = GuardedThread("video decoder", [this] { DecodeVideoLoop(); });
        presenter_ = GuardedThread("presenter", [this] { PresentLoop(); });
    } else {
        // Sound only: the picture is black.
        display_.Clear();
        // With neither picture nor sound there is no first item to start the clock, so it starts
        // here at 0.
        if (!audioCodec_) clock_.Start(0, serial_);
        if (events_.firstPicture) events_.firstPicture();
    }
}

void MediaPipeline::Pause() {
    // Only a real change goes further, so repeated calls pause the clock once. The presenter may
    // be in a timed wait for the next picture, and the wake lets it see the flag at once.
    if (paused_.exchange(true)) return;
    clock_.Pause();
    SetEvent(audioWake_.get());
    pictures_.Wake();
}

void MediaPipeline::Play() {
    if (!paused_.exchange(false)) return;
    clock_.Resume();
    SetEvent(audioWake_.get());
    pictures_.Wake();
}

void MediaPipeline::SetVolume(int volume) { volume_ = std::clamp(volume, 0, 100); }

// Only records the request; the reader does the work in SeekTo. Requests that arrive before it
// gets there collapse into the last one. The target is kept within the file: with a duration of
// 10,000 ms, a seek to 12,000 ms becomes 10,000,000 us. An unknown duration sets no upper limit.
void MediaPipeline::Seek(int64_t positionMs) {
    int64_t target = std::max<int64_t>(0, positionMs) * 1000;
    int64_t duration = DurationMs() * 1000;
    if (duration > 0) target = std::min(target, duration);
    {
        std::lock_guard<std::mutex> guard(readerLock_);
        seekRequested_ = true;
        seekTargetUs_ = target;
        pendingSeekUs_ = target;
        // Under the lock, so the reader's flush comes after it and clears it.
        packets_.Interrupt();
        readerWake_.notify_all();
    }
    SetEvent(audioWake_.get());
}

// FFmpeg gives the container's duration in microseconds. Zero stands for unknown, and callers then
// skip their clamping.
int64_t MediaPipeline::DurationMs() const {
    int64_t duration = media_.format->duration;
    return duration == AV_NOPTS_VALUE || duration < 0 ? 0 : duration / 1000;
}

// Finds the pass that contains a timeline time; the starts are in rising order, so the last match
// wins. With starts 0, 5,000,000 and 10,000,000, the time 7,200,000 gives 5,000,000.
int64_t MediaPipeline::PassOffsetAt(int64_t timelineUs) {
    std::lock_guard<std::mutex> guard(timelineLock_);
    int64_t offset = 0;
    for (int64_t start : passStarts_)
        if (start <= timelineUs) offset = start;
    return offset;
}

// A pending seek answers first, so the position does not jump back while the reader and decoders
// catch up. After that the timeline time is reduced to a position within the current pass.
int64_t MediaPipeline::PositionMs() {
    int64_t pending = pendingSeekUs_.load();
    if (pending >= 0) return pending / 1000;
    if (!clock_.started()) return 0;
    // Held, the position is the picture on screen: the clock stood anywhere in its frame
    // or past it (a due picture not yet drawn, the sound's correction), and a seek there
    // would land on a neighbour. Rounded up, so that a frame starting between two whole
    // milliseconds is the one a seek to the position finds.
    int64_t shown = shownUs_.load();
    int64_t now = paused_ && shown >= 0 ? shown : clock_.Now();
    int64_t inPass = std::max<int64_t>(0, now - PassOffsetAt(now));
    // For a picture at 33,366 us this gives 34 ms while paused and 33 ms while playing.
    int64_t position = paused_ && shown >= 0 ? (inPass + 999) / 1000 : inPass / 1000;
    int64_t duration = DurationMs();
    return duration > 0 ? std::min(position, duration) : position;
}

SIZE MediaPipeline::VideoSize() const {
    if (!videoCodec_) return SIZE{0, 0};
    const AVCodecParameters* parameters = media_.format->streams[media_.videoStream]->codecpar;
    return SIZE{parameters->width, parameters->height};
}

// The start is that of the whole file, whichever stream is asked for. It is subtracted from stream
// times so that the timeline begins at 0, and added back for seeking.
int64_t MediaPipeline::StreamStartUs(int) const {
    int64_t start = media_.format->start_time;
    return start == AV_NOPTS_VALUE ? 0 : start;
}

int64_t MediaPipeline::PacketTimeUs(const AVPacket* packet, int64_t value) const {
    return ToUs(value, media_.format->streams[packet->stream_index]->time_base);
}

// ---- reader ----------------------------------------------------------------------

void MediaPipeline::SeekTo(int64_t targetUs) {
    // Runs on the reader thread, which alone changes serial_ and the pass counters, so they need
    // no lock. The new target and serial are stored before the queues are flushed, so a decoder
    // that meets a packet of the new serial already finds the target to skip to.
    AVFormatContext* format = media_.format.get();
    // With a file start of 1,400,000 us, a target of 2,000,000 becomes the timestamp 3,400,000.
    int64_t timestamp = targetUs + StreamStartUs(-1);
    // The keyframe at or before the target; the decoders skip forward from there.
    int result = avformat_seek_file(format, -1, INT64_MIN, timestamp, timestamp, 0);
    if (result < 0) result = av_seek_frame(format, -1, timestamp, AVSEEK_FLAG_BACKWARD);
    if (result < 0) LV_LOG_WARN("seek to %lld ms: %s", static_cast<long long>(targetUs / 1000), AvErrorText(result).c_str());
    ++serial_;
    // A seek drops the looped timeline: the pass it lands in becomes the first, starting at 0.
    passOffsetUs_ = 0;
    passEndUs_ = 0;
    passPackets_ = 0;
    {
        std::lock_guard<std::mutex> guard(timelineLock_);
        passStarts_.assign(1, 0);
    }
    decodeFromUs_ = targetUs;
    decodeFromSerial_ = serial_;
    clock_.Reset();
    packets_.Flush(serial_);
    pictures_.Flush(serial_);
    shownUs_ = -1;  // after the flush: the presenter records only pictures of the queue's serial
    SetEvent(audioWake_.get());
}

void MediaPipeline::PushMarkers(QueuedPacket::Kind kind) {
    // Markers travel in the packet queues, so a decoder meets one only after the last packet of
    // the pass. They carry the offset of the pass that ends, which is why EndPass sends them
    // before it moves passOffsetUs_ on.
    for (StreamKind stream : {StreamKind::Video, StreamKind::Audio}) {
        QueuedPacket marker;
        marker.kind = kind;
        marker.serial = serial_;
        marker.timelineOffsetUs = passOffsetUs_;
        packets_.Push(stream, std::move(marker));
    }
}

bool MediaPipeline::EndPass() {
    if (passPackets_ == 0 || passEndUs_ <= 0) return false;  // nothing read: looping would spin
    PushMarkers(QueuedPacket::Kind::EndOfPass);
    // Passes of 5,000,000 us start at 0, 5,000,000, 10,000,000 and so on. The serial stays the
    // same, so queued pictures survive the loop and the clock runs on.
    passOffsetUs_ += passEndUs_;
    passEndUs_ = 0;
    passPackets_ = 0;
    {
        std::lock_guard<std::mutex> guard(timelineLock_);
        passStarts_.push_back(passOffsetUs_);
        while (passStarts_.size() > 8) passStarts_.pop_front();
    }
    AVFormatContext* format = media_.format.get();
    int64_t start = StreamStartUs(-1);
    int result = avformat_seek_file(format, -1, INT64_MIN, start, start, 0);
    if (result < 0) result = av_seek_frame(format, -1, start, AVSEEK_FLAG_BACKWARD);
    if (result < 0 && format->pb) {
        // Streams without an index start again from their first byte.
        avformat_flush(format);
        // avio_seek returns the new position, so only a negative value is a failure.
        result = avio_seek(format->pb, 0, SEEK_SET) < 0 ? -1 : 0;
    }
    if (result < 0) LV_LOG_WARN("cannot go back to the start to loop: %s", AvErrorText(result).c_str());
    // False makes ReadLoop treat this as the end of the file.
    return result >= 0;
}

void MediaPipeline::ReadLoop() {
    NameThisThread(L"lv_video_reader");
    AVFormatContext* format = media_.format.get();
    UniquePacket packet(av_packet_alloc());
    int errors = 0;
    // Fixed for the thread's life: Start has settled audioCodec_ before it starts the reader.
    bool withSound = audioCodec_ != nullptr;
    while (!aborted_) {
        {
            std::unique_lock<std::mutex> guard(readerLock_);
            if (seekRequested_) {
                seekRequested_ = false;
                int64_t target = seekTargetUs_;
                // SeekTo reads the file, and holding the lock meanwhile would block a caller of
                // Seek. Going back to the loop's top afterwards picks up a newer request before
                // anything is read.
                guard.unlock();
                SeekTo(target);
                errors = 0;
                continue;
            }
        }
        int result = av_read_frame(format, packet.get());
        // An aborted read comes back as an error, which must not be taken for the end of the file
        // below.
        if (aborted_) break;
        if (result == AVERROR(EAGAIN)) continue;
        if (result < 0) {
            // A damaged stretch: skip on, up to a point.
            if (result != AVERROR_EOF && !(format->pb && avio_feof(format->pb)) && ++errors < 64) continue;
            errors = 0;
            if (loop_ && EndPass()) continue;
            PushMarkers(QueuedPacket::Kind::EndOfFile);
            std::unique_lock<std::mutex> guard(readerLock_);
            // The reader stays alive after the end so that a seek can resume playback. The
            // predicate also catches a seek requested while the markers were being pushed.
            readerWake_.wait(guard, [&] { return aborted_ || seekRequested_; });
            continue;
        }
        errors = 0;
        StreamKind kind;
        if (packet->stream_index == media_.videoStream) kind = StreamKind::Video;
        else if (packet->stream_index == media_.audioStream && withSound) kind = StreamKind::Audio;
        else {
            av_packet_unref(packet.get());
            continue;
        }
        int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        QueuedPacket item;
        item.serial = serial_;
        item.timelineOffsetUs = passOffsetUs_;
        item.durationUs = packet->duration > 0 ? PacketTimeUs(packet.get(), packet->duration) : 0;
        // The furthest end over both streams becomes the pass length. The maximum is needed
        // because packets come in decoding order, so times can step back. A last packet at
        // 4,960,000 us lasting 40,000 gives 5,000,000.
        if (stamp != AV_NOPTS_VALUE)
            passEndUs_ = std::max(passEndUs_, PacketTimeUs(packet.get(), stamp) - StreamStartUs(-1) + item.durationUs);
        ++passPackets_;
        item.packet.reset(av_packet_alloc());
        // Hands over the data without a copy and leaves packet blank for the next read.
        av_packet_move_ref(item.packet.get(), packet.get());
        if (!packets_.Push(kind, std::move(item))) break;
    }
}

// ---- video -----------------------------------------------------------------------

void MediaPipeline::OutputVideoFrames(int serial, int64_t offsetUs) {
    AVStream* stream = media_.format->streams[media_.videoStream];
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // Stands in for frames without a duration: 25 frames per second give 40,000 us, 30000/1001
    // give 33,367. An unknown rate also counts as 40,000.
    int64_t frameUs = rate.num > 0 && rate.den > 0 ? av_rescale(kSecondUs, rate.den, rate.num) : 40'000;
    UniqueFrame frame(av_frame_alloc());
    // Takes every picture the decoder has ready. Needing more input, being drained and failing all
    // end the loop alike.
    while (!aborted_ && avcodec_receive_frame(videoCodec_, frame.get()) == 0) {
        int64_t stamp = frame->best_effort_timestamp;
        int64_t timeUs = stamp != AV_NOPTS_VALUE ? ToUs(stamp, stream->time_base) - StreamStartUs(-1) + offsetUs
                                                 : nextVideoUs_;
        int64_t durationUs = frame->pkt_duration > 0 ? ToUs(frame->pkt_duration, stream->time_base) : frameUs;
        // The time given to the next frame if it has no timestamp of its own.
        nextVideoUs_ = timeUs + durationUs;
        // Before the asked position: decoded only to reach it.
        bool beforeTarget = serial == decodeFromSerial_ && timeUs + durationUs <= decodeFromUs_;
        // Late while playing, and something was shown not long ago: skip the conversion.
        bool late = !paused_ && clock_.started(serial) && timeUs + durationUs < clock_.Now() &&
                    QpcMicroseconds() - lastQueuedQpc_ < kMaxDropRunUs;
        // With a target of 1,000,000 us, a frame at 960,000 lasting 40,000 ends exactly there and
        // is skipped; the one at 1,000,000 is kept. Only late frames count as dropped.
        if (beforeTarget || late) {
            if (late) ++dropped_;
            av_frame_unref(frame.get());
            continue;
        }
        TimedPicture item;
        item.frame.reset(av_frame_alloc());
        if (!item.frame) break;
        av_frame_move_ref(item.frame.get(), frame.get());
        item.timeUs = timeUs;
        item.durationUs = durationUs;
        item.serial = serial;
        // Only a picture that was really queued restarts the limit on a run of drops.
        if (pictures_.Push(std::move(item), aborted_)) lastQueuedQpc_ = QpcMicroseconds();
    }
}

void MediaPipeline::DecodeVideoLoop() {
    NameThisThread(L"lv_video_decoder");
    int serial = -1;
    int complaints = 0;
    QueuedPacket item;
    while (packets_.Pop(StreamKind::Video, &item)) {
        if (item.serial != serial) {
            // After a seek the decoder still holds reference frames and pictures from the old
            // position. At the first packet there is nothing to clear.
            if (serial != -1) avcodec_flush_buffers(videoCodec_);
            serial = item.serial;
        }
        if (item.kind == QueuedPacket::Kind::Data) {
            int result;
            // EAGAIN means the decoder takes no input until its pictures are fetched, so the same
            // packet is offered again after each round of output.
            while ((result = avcodec_send_packet(videoCodec_, item.packet.get())) == AVERROR(EAGAIN) && !aborted_)
                OutputVideoFrames(serial, item.timelineOffsetUs);
            if (result < 0 && result != AVERROR(EAGAIN) && ++complaints <= 5)
                LV_LOG_WARN("video packet refused: %s", AvErrorText(result).c_str());
            OutputVideoFrames(serial, item.timelineOffsetUs);
            continue;
        }
        // End of a pass: the decoder's last pictures, then a clean start for the next.
        avcodec_send_packet(videoCodec_, nullptr);
        OutputVideoFrames(serial, item.timelineOffsetUs);
        // Once drained, a decoder accepts no packets until it is flushed. Draining at each marker
        // also keeps delayed frames of one pass from getting the next pass's offset.
        avcodec_flush_buffers(videoCodec_);
        if (item.kind == QueuedPacket::Kind::EndOfFile) {
            // The end goes through the picture queue, behind the last pictures, so it is reported
            // only after they have had their turn.
            TimedPicture end;
            end.endOfFile = true;
            end.serial = serial;
            pictures_.Push(std::move(end), aborted_);
        }
    }
}

// ---- presenter -------------------------------------------------------------------

void MediaPipeline::StartClockAt(int64_t timeUs, int serial) {
    // Presenter and sound thread both come here, and whichever is first for a serial sets the
    // clock. Either way the seek has landed, and PositionMs goes back to the clock.
    if (!clock_.started(serial)) clock_.Start(timeUs, serial);
    pendingSeekUs_ = -1;
}

void MediaPipeline::PresentLoop() {
    NameThisThread(L"lv_video_present");
    int shownSerial = -1;
    bool announced = false;
    std::unique_lock<std::mutex> guard(pictures_.lock);
    while (!aborted_) {
        std::deque<TimedPicture>& items = pictures_.items;
        if (items.empty()) {
            // No predicate is needed: each wake goes back to the top, where abort, contents and
            // pause are checked afresh.
            pictures_.changed.wait(guard);
            continue;
        }
        TimedPicture& front = items.front();
        if (front.endOfFile) {
            items.pop_front();
            pictures_.changed.notify_all();
            // The event and the clock are handled without the lock, so the decoder and a flush are
            // not held up by the callback.
            guard.unlock();
            clock_.Pause();
            if (events_.endOfFile) events_.endOfFile();
            guard.lock();
            continue;
        }
        // The first picture after open or a seek shows at once, even while paused.
        bool first = front.serial != shownSerial;
        if (!first) {
            if (paused_) {
                pictures_.changed.wait(guard);
                continue;
            }
            int64_t now = clock_.Now();
            if (now < front.timeUs) {
                // The wait is cut at 100 ms because the clock can be moved meanwhile. A picture
                // 300 ms away is waited for in steps, with the time read again after each.
                int64_t waitUs = std::min<int64_t>(front.timeUs - now, 100'000);
                pictures_.changed.wait_for(guard, std::chrono::microseconds(waitUs));
                continue;
            }
            // Late, and the next one is due already: skip this one.
            if (items.size() > 1 && !items[1].endOfFile && items[1].serial == front.serial && items[1].timeUs <= now) {
                // With the clock at 130,000 and pictures at 40,000, 80,000 and 120,000, the first
                // two are dropped and the third is shown. The last picture in the queue is kept
                // however late it is.
                items.pop_front();
                ++dropped_;
                pictures_.changed.notify_all();
                continue;
            }
        }
        TimedPicture item = std::move(front);
        items.pop_front();
        pictures_.changed.notify_all();
        // Drawing can take a while, and the decoder should be able to refill the queue meanwhile.
        // The picture was moved out first because front is not valid once the lock is gone.
        guard.unlock();
        bool shown = display_.Present(SourceOf(item.frame.get()));
        item.frame.reset();
        if (first) {
            // Started after drawing, so the time the first picture took does not make the next
            // ones late.
            StartClockAt(item.timeUs, item.serial);
            shownSerial = item.serial;
            // Sent once in the pipeline's life; the first picture after a later seek starts the
            // clock but does not send it again.
            if (!announced && events_.firstPicture) events_.firstPicture();
            announced = true;
        }
        guard.lock();
        // A seek may have flushed the queue while the lock was released; recording the old picture
        // then would undo the reset of shownUs_.
        if (shown && item.serial == pictures_.serial) shownUs_ = item.timeUs;
    }
}

// ---- sound -----------------------------------------------------------------------

void MediaPipeline::ReportSoundOpened(bool opened) {
    // The exchange lets one report through and later ones find null. This also keeps a thread that
    // fails after its answer from touching the event, which Start closes when it returns.
    HANDLE answered = soundAnswered_.exchange(nullptr);
    if (!answered) return;
    soundOpened_ = opened;
    SetEvent(answered);
}

// The sound loop works with raw pointers into media_ and the raw handle of audioWake_, so the
// thread has to be joined before those members go.
void MediaPipeline::AudioLoop() {
    NameThisThread(L"lv_video_sound");
    SoundContext context{aborted_,
                         paused_,
                         volume_,
                         audioWake_.get(),
                         packets_,
                         clock_,
                         {decodeFromUs_, decodeFromSerial_},
                         videoCodec_ != nullptr,
                         [this](int64_t timeUs, int serial) { StartClockAt(timeUs, serial); }};
    SoundLoop(context, audioCodec_, media_.format->streams[media_.audioStream], StreamStartUs(-1)).Run([this](bool opened) { ReportSoundOpened(opened); });
}

}  // namespace lv::video
