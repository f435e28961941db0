// The cross-built FFmpeg beside the engine: LGPL only, every wanted part present, and real
// clips decode through it under Wine.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VideoClips.h"

namespace {

TEST(FFmpegBuild, IsLgplWithoutGplOrNonFreeParts) {
    // Each library carries its own licence string, so all five are asked; one library built with
    // other options would show up here even if the rest matched.
    for (const char* license : {avutil_license(), avcodec_license(), avformat_license(), swscale_license(),
                                swresample_license()}) {
        EXPECT_STREQ(license, "LGPL version 2.1 or later");
    }
    // This is the option line the library was configured with, streamed into the failure message
    // so that a failing run shows which options were used.
    std::string configuration = avcodec_configuration();
    EXPECT_EQ(configuration.find("--enable-gpl"), std::string::npos) << configuration;
    EXPECT_EQ(configuration.find("--enable-nonfree"), std::string::npos) << configuration;
}

TEST(FFmpegBuild, HasTheContainersAndCodecsOfTheVideoList) {
    // A demuxer can register several comma-separated short names, and the lookup matches any one
    // of them, so "mov" also finds the demuxer that reads mp4.
    for (const char* demuxer : {"mov", "matroska", "avi", "asf", "mpeg", "mpegts", "mpegvideo", "flv", "ogg", "rm",
                                "mp3", "aac", "ac3", "wav", "aiff", "au", "amr", "flac"}) {
        EXPECT_NE(av_find_input_format(demuxer), nullptr) << demuxer;
    }
    // Lookup by name pins the exact implementation. A lookup by codec id would accept any decoder
    // for the format, so it could not tell libdav1d from another AV1 decoder.
    for (const char* decoder : {"h264", "hevc", "vp8", "vp9", "libdav1d", "mpeg1video", "mpeg2video", "mpeg4",
                                "msmpeg4", "wmv1", "wmv2", "wmv3", "vc1", "mjpeg", "flv", "vp6f", "rv40", "theora",
                                "aac", "mp3float", "mp2float", "ac3", "eac3", "opus", "vorbis", "flac", "wmav2",
                                "wmapro", "pcm_s16le", "amrnb", "amrwb", "cook"}) {
        EXPECT_NE(avcodec_find_decoder_by_name(decoder), nullptr) << decoder;
    }
    EXPECT_EQ(avcodec_find_encoder(AV_CODEC_ID_H264), nullptr) << "nothing but decoders";
    EXPECT_EQ(avcodec_find_decoder(AV_CODEC_ID_FFV1), nullptr) << "left out: the DirectShow fallback test plays it";
}

struct InputDeleter {
    // The FFmpeg call wants the address of the pointer so it can null it; here that only clears
    // the by-value parameter, which is enough because unique_ptr gives up its own pointer.
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};

// Decodes the first picture of a clip; returns the decoder's name, or why it could not.
std::string FirstPictureDecoder(const std::string& path, int* width) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return "open failed";
    // Ownership starts only after a successful open, since a failed avformat_open_input frees the
    // context itself.
    std::unique_ptr<AVFormatContext, InputDeleter> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return "no stream info";
    const AVCodec* decoder = nullptr;
    // This also picks the decoder FFmpeg prefers for the stream, so the returned name shows which
    // one playback by default would get.
    int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return "no video decoder";
    std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(decoder));
    // Must come before avcodec_open2: it copies the size and the codec's extra data, which for
    // H.264 in mp4 holds the parameter sets.
    avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return "decoder would not open";
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    // A decoder may take several packets before it yields a picture; receive then returns an error
    // code, decoded stays false and the loop reads on.
    while (!decoded && av_read_frame(input.get(), packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet) >= 0)
            decoded = avcodec_receive_frame(codec.get(), frame) >= 0;
        av_packet_unref(packet);
    }
    // A null packet starts draining, which releases pictures the decoder still holds back for
    // reordering when the file ends early.
    if (!decoded && avcodec_send_packet(codec.get(), nullptr) >= 0) decoded = avcodec_receive_frame(codec.get(), frame) >= 0;
    *width = decoded ? frame->width : 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    return decoded ? decoder->name : "nothing decoded";
}

TEST(FFmpegBuild, DecodesRealClips) {
    const struct {
        const char* clip;
        const char* decoder;
    } cases[] = {
        {"bars-h264.mp4", "h264"},   {"bars-hevc.mkv", "hevc"},        {"bars-vp9.webm", "vp9"},
        {"bars-mpeg4.avi", "mpeg4"}, {"bars-wmv2.wmv", "wmv2"},        {"bars-mpeg2.mpg", "mpeg2video"},
        {"bars-mjpeg.avi", "mjpeg"}, {"bars-av1.mkv", "libdav1d"},   {"bars-wmv3.wmv", "wmv3"},
    };
    for (const auto& c : cases) {
        std::string path = lvtest::Clip(c.clip);
        // A missing clip ends the whole test, whereas a wrong decoder or width lets the remaining
        // clips run.
        ASSERT_FALSE(path.empty()) << c.clip;
        int width = 0;
        EXPECT_EQ(FirstPictureDecoder(path, &width), c.decoder) << c.clip;
        EXPECT_EQ(width, 320) << c.clip;
    }
}

}  // namespace
