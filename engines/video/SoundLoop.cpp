/*
 * Runs the sound side of a file on one thread: packets are decoded and resampled into pending
 * sound, which is written to the device a little ahead of the media clock. Each pass of Run waits,
 * refills, starts the epoch if the clock permits, writes, then compares the device's position with
 * the clock. A packet with a new serial makes SoundDecoder drop its old state and SoundLoop reset
 * the device, so both restart together. Times are microseconds on the timeline, while written
 * sound is counted in device frames from the epoch's base.
 */
#include "SoundLoop.h"

#include <algorithm>
#include <cstdlib>

#include "base/Handles.h"
#include "base/Log.h"

namespace lv::video {

// ---- decoder ---------------------------------------------------------------------

SoundDecoder::SoundDecoder(AVCodecContext* codec, const AVStream* stream, int64_t streamStartUs,
                           const AudioOutput& device)
    : codec_(codec), stream_(stream), streamStartUs_(streamStartUs), device_(device), frame_(av_frame_alloc()) {}

// The layout can own memory of its own, so it needs an explicit release. The codec and the stream
// are borrowed and stay untouched.
SoundDecoder::~SoundDecoder() { av_channel_layout_uninit(&resamplerIn_); }

// The decoder and the resampler both hold back samples of the run before; keeping either would let
// old sound leak in after a seek.
void SoundDecoder::StartSerial(int serial) {
    avcodec_flush_buffers(codec_);
    resampler_.reset();
    pending_ = PendingSound{};
    serial_ = serial;
    drained_ = false;
    endOfFile_ = false;
}

// Keeps the current resampler while rate, format and layout match the frame, and builds a new one
// otherwise. A failure leaves resampler_ empty, so the next frame tries again.
bool SoundDecoder::ConfigureResampler(const AVFrame* frame) {
    if (resampler_ && resamplerInRate_ == frame->sample_rate && resamplerInFormat_ == frame->format &&
        av_channel_layout_compare(&resamplerIn_, const_cast<AVChannelLayout*>(&frame->ch_layout)) == 0)
        return true;
    SwrContext* raw = nullptr;
    // FFmpeg 5.1 takes the layouts without const.
    AVChannelLayout* out = const_cast<AVChannelLayout*>(&device_.layout());
    AVChannelLayout* in = const_cast<AVChannelLayout*>(&frame->ch_layout);
    int result = swr_alloc_set_opts2(&raw, out, device_.sampleFormat(), device_.sampleRate(), in,
                                     static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    // Ownership passes before the result is checked, so a context that fails in swr_init is freed
    // too.
    resampler_.reset(raw);
    if (result < 0 || (result = swr_init(raw)) < 0) {
        LV_LOG_ERROR("swresample from %d Hz %s: %s", frame->sample_rate,
                     av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)), AvErrorText(result).c_str());
        resampler_.reset();
        return false;
    }
    av_channel_layout_uninit(&resamplerIn_);
    av_channel_layout_copy(&resamplerIn_, &frame->ch_layout);
    resamplerInRate_ = frame->sample_rate;
    resamplerInFormat_ = static_cast<AVSampleFormat>(frame->format);
    return true;
}

// Replaces whatever was pending, so it may run only once that is used up. The decoded frame is
// released on every path, ready for the next receive.
bool SoundDecoder::Resample(int64_t startUs, const SkipTarget& skip) {
    if (!ConfigureResampler(frame_.get())) {
        av_frame_unref(frame_.get());
        return false;
    }
    const int rate = device_.sampleRate();
    // An upper bound that includes samples the resampler still holds; the real count comes from
    // swr_convert.
    int capacity = swr_get_out_samples(resampler_.get(), frame_->nb_samples);
    pending_.bytes.resize(static_cast<size_t>(std::max(capacity, 0)) * device_.bytesPerFrame());
    uint8_t* out[1] = {pending_.bytes.data()};
    int converted = swr_convert(resampler_.get(), out, capacity,
                                const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    av_frame_unref(frame_.get());
    if (converted <= 0) return false;
    pending_.frames = static_cast<size_t>(converted);
    pending_.offsetFrames = 0;
    pending_.startUs = startUs;
    // Decoded only to reach the asked position.
    const int64_t fromUs = skip.fromUs.load();
    // At 48,000 Hz, sound starting at 1,000,000 with a target of 1,010,000 skips 480 frames and
    // then starts at 1,010,000. If the target lies beyond the block, all of it is skipped, pending
    // stays empty and Refill decodes on.
    if (serial_ == skip.serial.load() && startUs < fromUs) {
        int64_t frames = av_rescale(fromUs - startUs, rate, kSecondUs);
        pending_.offsetFrames = static_cast<size_t>(std::min<int64_t>(frames, converted));
        pending_.startUs = startUs + av_rescale(static_cast<int64_t>(pending_.offsetFrames), kSecondUs, rate);
    }
    return true;
}

// Asks the decoder for a frame before feeding it, and pops a packet only when no frame is ready.
// Resample's result can be ignored because the loop tests pending_ itself.
bool SoundDecoder::Refill(PacketQueues& packets, const SkipTarget& skip, bool* newSerial) {
    while (pending_.empty()) {
        int result = avcodec_receive_frame(codec_, frame_.get());
        if (result == 0) {
            int64_t stamp = frame_->best_effort_timestamp;
            // A stamp of 2.5 s in a stream starting at 0.5 s, in a pass offset by 60 s, lands at
            // 62 s. Without a stamp the frame follows directly on the one before.
            int64_t startUs = stamp != AV_NOPTS_VALUE ? ToUs(stamp, stream_->time_base) - streamStartUs_ + offsetUs_
                                                      : nextDecodedUs_;
            nextDecodedUs_ = startUs + av_rescale(frame_->nb_samples, kSecondUs, std::max(1, frame_->sample_rate));
            Resample(startUs, skip);
            continue;
        }
        // A drained decoder takes no more packets until it is flushed. Flushing here lets another
        // pass continue in the same serial.
        if (result == AVERROR_EOF) {
            avcodec_flush_buffers(codec_);
            drained_ = false;
        } else if (drained_) {
            return false;  // draining: wait for its last frames
        }
        QueuedPacket item;
        if (!packets.TryPop(StreamKind::Audio, &item)) return false;
        if (item.serial != serial_) {
            StartSerial(item.serial);
            *newSerial = true;
        }
        if (item.kind == QueuedPacket::Kind::Data) {
            // Safe to change only because no packet is popped while the decoder drains: the frames
            // of the previous pass are already out, stamped with their own offset.
            offsetUs_ = item.timelineOffsetUs;
            result = avcodec_send_packet(codec_, item.packet.get());
            // At most five refusals are logged over the decoder's life, so a damaged file cannot
            // flood the log.
            if (result < 0 && result != AVERROR(EAGAIN) && ++complaints_ <= 5)
                LV_LOG_WARN("sound packet refused: %s", AvErrorText(result).c_str());
        } else {
            avcodec_send_packet(codec_, nullptr);
            drained_ = true;
            if (item.kind == QueuedPacket::Kind::EndOfFile) endOfFile_ = true;
        }
    }
    return true;
}

// The pointer leads into pending_.bytes and holds until the next Refill, so write the data before
// refilling. The count must not exceed what is left.
const uint8_t* SoundDecoder::Take(size_t count) {
    const uint8_t* data = pending_.bytes.data() + pending_.offsetFrames * device_.bytesPerFrame();
    Drop(count);
    return data;
}

void SoundDecoder::Drop(size_t count) {
    count = std::min(count, pending_.left());
    pending_.offsetFrames += count;
    // Moves the start along with the offset, so startUs remains the time of the next unwritten
    // frame.
    pending_.startUs += av_rescale(static_cast<int64_t>(count), kSecondUs, device_.sampleRate());
}

// ---- device clock check ----------------------------------------------------------

void DeviceClockCheck::CountWake(UINT32 padding, bool starved) {
    ++wakes_;
    // Summed per wake so that Judge can average what the device held over the window.
    paddingSum_ += padding;
    if (starved) ++starved_;
}

void DeviceClockCheck::OpenWindow(int64_t playedUs, int64_t qpcUs) {
    windowQpc_ = qpcUs;
    windowPlayedUs_ = playedUs;
    wakes_ = starved_ = 0;
    paddingSum_ = 0;
}

// Measures how far the position moved against QueryPerformanceCounter time. At 48,000 Hz, 990,000
// us played in 1,000,000 gives 0.99, 10 starved wakes of 50 is under a quarter, and an average
// padding of 3,600 frames is 75 ms against the 50 ms needed: the device passes.
std::optional<bool> DeviceClockCheck::Judge(int64_t playedUs, int64_t qpcUs, int64_t epochStartQpcUs) {
    if (qpcUs - epochStartQpcUs < kSecondUs) return std::nullopt;
    // Zero means that no window is open, which is also how Restart discards one.
    if (!windowQpc_) {
        OpenWindow(playedUs, qpcUs);
        return std::nullopt;
    }
    if (qpcUs - windowQpc_ < kSecondUs) return std::nullopt;
    double ratio = static_cast<double>(playedUs - windowPlayedUs_) / static_cast<double>(qpcUs - windowQpc_);
    int64_t heldUs = wakes_ ? av_rescale(paddingSum_ / wakes_, kSecondUs, sampleRate_) : 0;
    bool realTime = ratio > 0.98 && ratio < 1.02 && starved_ * 4 < wakes_ && heldUs >= kAudioAheadUs / 2;
    if (!realTime && masterAllowed_) {
        LV_LOG_INFO("sound device plays at %.3f of real time, holding %lld ms (%d of %d periods starved); "
                    "the clock follows QueryPerformanceCounter for the rest of the file",
                    ratio, static_cast<long long>(heldUs / 1000), starved_, wakes_);
        masterAllowed_ = false;
    }
    OpenWindow(playedUs, qpcUs);
    return masterAllowed_ && realTime;
}

// ---- loop ------------------------------------------------------------------------

SoundLoop::SoundLoop(const SoundContext& context, AVCodecContext* codec, const AVStream* stream,
                     int64_t streamStartUs)
    : context_(context), codec_(codec), stream_(stream), streamStartUs_(streamStartUs) {}

// Both conversions need rate_, which Run sets once the device is open.
int64_t SoundLoop::FramesToUs(int64_t frames) const { return av_rescale(frames, kSecondUs, rate_); }
int64_t SoundLoop::UsToFrames(int64_t us) const { return av_rescale(us, rate_, kSecondUs); }

// The device, the decoder and the check are locals here; the member pointers to them are valid
// only until this returns.
void SoundLoop::Run(const std::function<void(bool)>& reportOpened) {
    // Before the device, so COM is still there when the device goes.
    ComApartment com(COINIT_MULTITHREADED);
    AudioOutput device;
    device_ = &device;
    bool ready = device.Open();
    reportOpened(ready);
    if (!ready) return;
    rate_ = device.sampleRate();
    bytesPerFrame_ = device.bytesPerFrame();
    format_ = device.sampleFormat();
    SoundDecoder decoder(codec_, stream_, streamStartUs_, device);
    decoder_ = &decoder;
    DeviceClockCheck check(rate_);
    check_ = &check;

    HANDLE waits[2] = {device.event(), context_.wake};
    while (!context_.aborted) {
        if (context_.paused) {
            Rest();
            continue;
        }
        if (!device.isOpen()) {
            if (!Reopen()) break;
            // What the old client held unplayed is gone: go on from the clock.
            epochBaseUs_ = context_.clock.Now();
            epochStartQpc_ = QpcMicroseconds();
            framesWritten_ = 0;
        }
        // The device runs only after the epoch starts, so until then the shorter timeout polls for
        // packets and for the clock's start.
        WaitForMultipleObjects(2, waits, FALSE, epochStarted_ ? 50 : 20);
        if (context_.aborted || context_.paused) continue;
        // Must come before StartEpoch, which needs the pending sound's time and serial, and a new
        // serial ends the old epoch here.
        bool haveSound = Refill();
        if (!epochStarted_ && !StartEpoch(haveSound)) continue;
        UINT32 padding = 0;
        if (!device.Padding(&padding)) break;
        // Counts as starved only if the running device went dry while sound was there to write; a
        // lack of packets is not held against it.
        check.CountWake(padding, padding == 0 && framesWritten_ > 0 && haveSound && running_);
        WriteAhead(padding);
        // Read again because writing raised framesWritten_; the played position is right only when
        // both values date from after the write.
        if (!running_ || !device.Padding(&padding)) continue;
        FollowDevice(padding);
        // Played out: rest until a seek or the end.
        if (decoder.endOfFile() && decoder.pending().empty() && padding == 0) Rest();
    }
}

bool SoundLoop::Refill() {
    bool newSerial = false;
    bool haveSound = decoder_->Refill(context_.packets, context_.skip, &newSerial);
    if (newSerial) StartSerial();
    return haveSound;
}

// The decoder has already dropped its old sound; this discards what the device still queued and
// makes StartEpoch wait for the clock of the new serial.
void SoundLoop::StartSerial() {
    device_->Reset();
    running_ = false;
    epochStarted_ = false;
    framesWritten_ = 0;
    waitingSinceQpc_ = 0;
    check_->Restart();
}

bool SoundLoop::StartEpoch(bool haveSound) {
    if (!haveSound) return false;
    const int serial = decoder_->serial();
    // The clock starts with the first picture; without one soon, with the sound.
    if (!waitingSinceQpc_) waitingSinceQpc_ = QpcMicroseconds();
    // Half a second, counted from when sound was first ready in this serial.
    bool pictureLate = QpcMicroseconds() - waitingSinceQpc_ > 500'000;
    if (!context_.clock.started(serial) && (!context_.hasVideo || pictureLate))
        context_.startClock(decoder_->pending().startUs, serial);
    if (!context_.clock.started(serial)) return false;
    epochStarted_ = true;
    // The base is the clock's time, not the sound's. With the clock at 2,000,000 and sound
    // starting at 2,050,000, WriteAhead fills the 50 ms with silence.
    epochBaseUs_ = context_.clock.Now();
    epochStartQpc_ = QpcMicroseconds();
    framesWritten_ = 0;
    return true;
}

void SoundLoop::WriteAhead(UINT32 padding) {
    int64_t now = context_.clock.Now();
    // Behind the clock (an underrun): pick up at the clock.
    int64_t nextUs = WrittenUpToUs();
    // With writing at 1,000,000 and the clock at 1,060,000, the base moves up by 60,000. A master
    // device is exempt, since the clock follows it.
    if (!master_ && nextUs < now - 2 * kAudioSlackUs) epochBaseUs_ += now - nextUs;
    int64_t limitUs = now + kAudioAheadUs;
    UINT32 room = device_->bufferFrames() - padding;
    float volume = context_.volume.load() / 100.0f;
    bool wrote = false;
    while (room > 0 && !context_.aborted) {
        nextUs = WrittenUpToUs();
        if (nextUs >= limitUs) break;
        // At least one frame, so a remainder that rounds to zero still makes progress.
        UINT32 allowed = static_cast<UINT32>(std::min<int64_t>(room, std::max<int64_t>(1, UsToFrames(limitUs - nextUs))));
        if (decoder_->pending().empty() && !Refill()) break;
        const PendingSound& pending = decoder_->pending();
        // At 48,000 Hz, sound 30 ms late gets 1,440 frames of silence before it, and sound 30 ms
        // early loses 1,440 frames. Within 20 ms either way it is written as it comes, so
        // timestamp jitter makes no audible cuts.
        int64_t gap = pending.startUs - nextUs;
        UINT32 count;
        const uint8_t* data = nullptr;
        if (gap > kAudioSlackUs) {
            count = static_cast<UINT32>(std::min<int64_t>(allowed, UsToFrames(gap)));  // silence up to it
        } else if (gap < -kAudioSlackUs) {
            decoder_->Drop(static_cast<size_t>(std::min<int64_t>(pending.left(), UsToFrames(-gap))));
            continue;
        } else {
            count = static_cast<UINT32>(std::min<size_t>(allowed, pending.left()));
            data = decoder_->Take(count);
        }
        if (count == 0 || !device_->Write(data, count, volume)) break;
        framesWritten_ += count;
        room -= count;
        wrote = true;
    }
    // Started only after the first write, so the device has sound to play from its first period.
    if (wrote && !running_) {
        device_->Start();
        running_ = true;
    }
}

void SoundLoop::FollowDevice(UINT32 padding) {
    // With a base of 1,000,000, 9,600 frames written and 4,800 still held at 48,000 Hz, the device
    // has played up to 1,100,000.
    int64_t played = epochBaseUs_ + FramesToUs(static_cast<int64_t>(framesWritten_) - padding);
    if (std::optional<bool> master = check_->Judge(played, QpcMicroseconds(), epochStartQpc_)) master_ = *master;
    // Small differences are left alone, so the clock is not nudged at every wake.
    if (master_ && std::llabs(played - context_.clock.Now()) > kAudioSlackUs) context_.clock.Set(played);
}

// Resting holds no client; playing on opens one again, in the same format or not at all.
void SoundLoop::Rest() {
    // Run finds the device closed after the wait and reopens it, unless it is paused again or
    // aborted. Since the wait has no timeout, every change that should end it must set the wake
    // event.
    device_->Close();
    running_ = false;
    check_->Restart();
    WaitForSingleObject(context_.wake, INFINITE);
}

// Pending sound, the resampler's output and the frame arithmetic all use the first format, so a
// device that comes back with another one cannot be used. On false, Run ends.
bool SoundLoop::Reopen() {
    if (device_->Open() && device_->sampleRate() == rate_ && device_->bytesPerFrame() == bytesPerFrame_ &&
        device_->sampleFormat() == format_)
        return true;
    LV_LOG_ERROR("the sound device did not open again as it was; the rest plays without sound");
    device_->Close();
    master_ = false;
    return false;
}

}  // namespace lv::video
