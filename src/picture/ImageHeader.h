#pragma once
// What an image file says about itself before anything decodes it: its format and the
// size it claims. Decoders allocate by the claimed size, so outside pictures are judged
// by it first.
#include <string>
#include <string_view>

namespace lv::picture {

enum class ImageFormat { Unknown, Jpeg, Png, Gif, Bmp };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    long long width = 0;  // 0 when the header is cut short or unreadable
    long long height = 0;
};

ImageHeader ReadImageHeader(std::string_view bytes);

// Largest picture (pixels) decoded at full size, as GDI+ always does: 16 Mpixel is 64 MB
// of 32-bit pixels, and a still picture in a list never needs more.
constexpr long long kMaxFullDecodePixels = 16ll << 20;

// True when the bytes may go to a full-size decoder: a known format must claim a size
// within the limit; unknown formats are left to the decoder.
bool FitsFullDecode(std::string_view bytes);

// A GIF cut after its first image, with the trailer: a still picture needs no more, and
// the other frames (there may be thousands) are never parsed. Empty when the stream ends
// or breaks before the first image is complete.
std::string FirstGifFrame(std::string_view gif);

}  // namespace lv::picture
