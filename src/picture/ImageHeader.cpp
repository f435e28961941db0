#include "picture/ImageHeader.h"

#include <cstdint>
#include <cstdlib>

namespace lv::picture {
namespace {

unsigned Byte(std::string_view b, size_t at) { return static_cast<unsigned char>(b[at]); }
unsigned Big16(std::string_view b, size_t at) { return Byte(b, at) << 8 | Byte(b, at + 1); }
unsigned Little16(std::string_view b, size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }
uint32_t Big32(std::string_view b, size_t at) { return Big16(b, at) << 16 | Big16(b, at + 2); }
uint32_t Little32(std::string_view b, size_t at) { return Little16(b, at) | Little16(b, at + 2) << 16; }

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The frame header (SOFn) carries the size; it comes before the first scan.
ImageHeader JpegHeader(std::string_view b) {
    ImageHeader header{ImageFormat::Jpeg};
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (Byte(b, at) != 0xFF) return header;
        const unsigned marker = Byte(b, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return header;
        const size_t length = Big16(b, at + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size() || length < 7) return header;
            header.height = Big16(b, at + 5);
            header.width = Big16(b, at + 7);
            return header;
        }
        if (length < 2) return header;
        at += 2 + length;
    }
    return header;
}

ImageHeader BmpHeader(std::string_view b) {
    ImageHeader header{ImageFormat::Bmp};
    if (b.size() < 26) return header;
    if (Little32(b, 14) == 12) {  // OS/2 core header: 16-bit sizes
        header.width = Little16(b, 18);
        header.height = Little16(b, 20);
        return header;
    }
    header.width = std::llabs(static_cast<int32_t>(Little32(b, 18)));
    header.height = std::llabs(static_cast<int32_t>(Little32(b, 22)));
    return header;
}

// Skips a chain of GIF data sub-blocks starting at `at`; npos when the chain runs off the end.
size_t SkipSubBlocks(std::string_view gif, size_t at) {
    while (at < gif.size()) {
        const size_t length = Byte(gif, at);
        if (length == 0) return at + 1;
        at += 1 + length;
    }
    return std::string_view::npos;
}

}  // namespace

ImageHeader ReadImageHeader(std::string_view b) {
    if (StartsWith(b, "\xFF\xD8\xFF")) return JpegHeader(b);
    if (StartsWith(b, "\x89PNG\r\n\x1A\n")) {
        ImageHeader header{ImageFormat::Png};
        if (b.size() >= 24 && b.substr(12, 4) == "IHDR") {
            header.width = Big32(b, 16);
            header.height = Big32(b, 20);
        }
        return header;
    }
    if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) {
        ImageHeader header{ImageFormat::Gif};
        if (b.size() >= 10) {
            header.width = Little16(b, 6);
            header.height = Little16(b, 8);
        }
        return header;
    }
    if (StartsWith(b, "BM")) return BmpHeader(b);
    return ImageHeader{};
}

bool FitsFullDecode(std::string_view bytes) {
    const ImageHeader header = ReadImageHeader(bytes);
    if (header.format == ImageFormat::Unknown) return true;
    return header.width > 0 && header.height > 0 && header.width * header.height <= kMaxFullDecodePixels;
}

std::string FirstGifFrame(std::string_view gif) {
    if (gif.size() < 13) return {};
    size_t at = 13;
    const unsigned flags = Byte(gif, 10);
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // global colour table
    while (at < gif.size()) {
        const unsigned block = Byte(gif, at);
        if (block == 0x21) {  // extension: label, then sub-blocks
            if (at + 2 > gif.size()) return {};
            at = SkipSubBlocks(gif, at + 2);
            if (at == std::string_view::npos) return {};
        } else if (block == 0x2C) {  // image descriptor
            if (at + 10 > gif.size()) return {};
            const long long width = Little16(gif, at + 5), height = Little16(gif, at + 7);
            if (width * height > kMaxFullDecodePixels) return {};
            const unsigned imageFlags = Byte(gif, at + 9);
            at += 10;
            if (imageFlags & 0x80) at += 3u << ((imageFlags & 7) + 1);  // local colour table
            at = SkipSubBlocks(gif, at + 1);                             // after the LZW code size
            if (at == std::string_view::npos || at > gif.size()) return {};
            std::string first(gif.substr(0, at));
            first += '\x3B';
            return first;
        } else {
            return {};
        }
    }
    return {};
}

}  // namespace lv::picture
