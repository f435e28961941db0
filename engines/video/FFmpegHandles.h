#pragma once
// Owners of the FFmpeg objects the engine holds, freed with FFmpeg's own functions.
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace lv::video {

struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

using UniqueFormat = std::unique_ptr<AVFormatContext, FormatCloser>;
using UniqueCodec = std::unique_ptr<AVCodecContext, CodecFreer>;
using UniquePacket = std::unique_ptr<AVPacket, PacketFreer>;
using UniqueFrame = std::unique_ptr<AVFrame, FrameFreer>;
using UniqueResampler = std::unique_ptr<SwrContext, ResamplerFreer>;

// A stream time in microseconds.
inline int64_t ToUs(int64_t value, AVRational timeBase) { return av_rescale_q(value, timeBase, AV_TIME_BASE_Q); }

// FFmpeg's text for an error code.
inline std::string AvErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

}  // namespace lv::video
