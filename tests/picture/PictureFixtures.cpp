#include "PictureFixtures.h"

#include <windows.h>

#include <algorithm>

#include "LibraryFixtures.h"

namespace lvtest {
namespace {

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

// A PNG whose header claims the size; the rest is the start of a real PNG's data.
std::string PngClaiming(unsigned width, unsigned height) {
    std::string png = EncodeImage(64, 64, RGB(10, 200, 10), "image/png");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return png;
}

}  // namespace

// The LZW data is written without compression: a clear code every 126 codes keeps every
// code 8 bits wide.
std::string MakeGif(int width, int height, int frames) {
    std::string gif = "GIF89a";
    Put16(gif, width);
    Put16(gif, height);
    gif += "\xF6";  // global table of 128 colours
    gif += '\0';
    gif += '\0';
    for (int i = 0; i < 128; ++i) {
        gif += static_cast<char>(i * 2);
        gif += static_cast<char>(255 - i * 2);
        gif += static_cast<char>((i * 37) & 0xFF);
    }
    auto image = [&](int w, int h) {
        gif += "\x21\xF9\x04";  // graphic control: 5 hundredths a frame
        gif += '\0';
        Put16(gif, 5);
        gif += '\0';
        gif += '\0';
        gif += ',';
        Put16(gif, 0);
        Put16(gif, 0);
        Put16(gif, w);
        Put16(gif, h);
        gif += '\0';
        gif += '\x07';  // LZW minimum code size
        std::string codes;
        const char kClear = static_cast<char>(0x80), kEnd = static_cast<char>(0x81);
        codes += kClear;
        for (int i = 0; i < w * h; ++i) {
            const int x = i % w, y = i / w;
            codes += static_cast<char>(((x + y) / 12) % 128);
            if (i % 126 == 125) codes += kClear;
        }
        codes += kEnd;
        for (size_t at = 0; at < codes.size(); at += 255) {
            const size_t n = std::min<size_t>(255, codes.size() - at);
            gif += static_cast<char>(n);
            gif += codes.substr(at, n);
        }
        gif += '\0';
    };
    image(width, height);
    for (int i = 1; i < frames; ++i) image(1, 1);
    gif += ';';
    return gif;
}

std::vector<BadPicture> BadPictures() {
    const std::string jpeg = EncodeImage(1920, 1080, RGB(200, 100, 30), "image/jpeg", true);
    std::string corrupt = jpeg;
    for (size_t i = corrupt.size() / 3; i < corrupt.size() - 2; i += 7) corrupt[i] = static_cast<char>(i * 31);
    return {
        {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2)},
        {"corrupt jpeg", corrupt},
        {"zero bytes", ""},
        {"jpeg header only", jpeg.substr(0, 600)},
        {"png claiming 30000 x 30000", PngClaiming(30000, 30000)},
        {"random bytes", RandomBytes(200000, 9)},
    };
}

}  // namespace lvtest
