#pragma once
// Names the video codec of a file from its container header. The platform's splitter
// drops a stream it cannot decode without saying what it was, so the engine reads the
// header itself to tell the user which decoder is missing.
#include <string>

namespace lv::video {

// "H.264", "HEVC", "VP9", "AV1", ... or the stream's FourCC / codec id as stored; empty
// when the file is not a container we know or holds no video stream.
std::string ProbeVideoCodec(const std::string& path);
// The same, from the file's first bytes and (for MP4/MOV) the whole movie header.
std::string ProbeVideoCodecInBytes(const std::string& bytes);

}  // namespace lv::video
