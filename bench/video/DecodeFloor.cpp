// The floor of a 32-bit program: our own FFmpeg build decoding a clip's video alone,
// opened exactly as the engine opens it (same decoder, same frame threads), with no
// display, no conversion and no sound. Prints the process's CPU seconds per second of
// video decoded, for bench/video/run.sh to set beside the engine's figures.
#include <windows.h>

#include <cstdio>
#include <string>

#include "MediaPipeline.h"

namespace {

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_floor <clip>\n");
        return 2;
    }
    lv::video::OpenedMedia media;
    if (lv::video::OpenMedia(argv[1], &media) != lv::video::OpenResult::Opened || !media.video) {
        std::printf("FAILED open\n");
        return 1;
    }
    AVFormatContext* format = media.format.get();
    AVCodecContext* codec = media.video.get();
    const AVStream* stream = format->streams[media.videoStream];
    lv::video::UniquePacket packet(av_packet_alloc());
    lv::video::UniqueFrame frame(av_frame_alloc());
    long long frames = 0;
    long long firstPts = AV_NOPTS_VALUE, lastPts = AV_NOPTS_VALUE;
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame.get()) == 0) {
            ++frames;
            long long pts = frame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE) {
                if (firstPts == AV_NOPTS_VALUE || pts < firstPts) firstPts = pts;
                if (lastPts == AV_NOPTS_VALUE || pts > lastPts) lastPts = pts;
            }
            av_frame_unref(frame.get());
        }
    };
    const double cpuStart = ProcessCpuSeconds();
    const DWORD wallStart = GetTickCount();
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == media.videoStream) {
            while (avcodec_send_packet(codec, packet.get()) == AVERROR(EAGAIN)) drain();
            drain();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(codec, nullptr);
    drain();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = (GetTickCount() - wallStart) / 1000.0;
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    double seconds = rate.num > 0 ? frames * static_cast<double>(rate.den) / rate.num : 0;
    if (seconds <= 0 && lastPts != AV_NOPTS_VALUE) seconds = (lastPts - firstPts) * av_q2d(stream->time_base);
    std::printf("DECODED frames=%lld video_seconds=%.3f cpu_seconds=%.3f wall_seconds=%.3f threads=%d per_second=%.4f\n",
                frames, seconds, cpu, wall, codec->thread_count, seconds > 0 ? cpu / seconds : 0);
    return 0;
}
