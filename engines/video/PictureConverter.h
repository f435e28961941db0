#pragma once
// The engine's one picture conversion: swscale converts and scales a decoded frame once,
// straight into the BGRA picture the display copies 1:1. Fill covers the whole window
// and crops the overflow evenly (how Windows shows a picture wallpaper by default); Fit
// shows the whole frame in the largest rectangle that keeps its shape.
#include <windows.h>

#include <cstdint>

#include "base/Handles.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

struct AVFrame;
struct SwsContext;

namespace lv::video {

enum class Scaling { Fill, Fit };

// A decoded frame as the decoder left it: planes, strides (negative for bottom-up rows).
struct SourcePicture {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVRational sampleAspect{1, 1};
};

// A decoder's frame as the converter takes it (the frame keeps the planes).
SourcePicture SourceOf(const AVFrame* frame);

// Top-down BGRA rows of width * 4 bytes in a DIB section: swscale writes the rows straight
// into the bitmap that GDI blits from a memory DC, with no copy of the picture between.
class PictureBits {
public:
    // Keeps the bitmap when the size stays; false when no bitmap could be made.
    bool Resize(int width, int height);
    uint8_t* data() const { return bits_; }
    size_t size() const { return static_cast<size_t>(width_) * height_ * 4; }
    bool empty() const { return bits_ == nullptr; }
    uint8_t& operator[](size_t index) const { return bits_[index]; }
    HBITMAP bitmap() const { return bitmap_.get(); }

private:
    lv::UniqueBitmap bitmap_;
    uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// A converted picture for a client area of the given size.
struct Picture {
    PictureBits pixels;
    int width = 0;
    int height = 0;
    RECT placement{};  // where the picture goes in the client area
    SIZE client{};
};

// Which part of the source is shown, and where in the client area. Crop offsets are
// multiples of alignX/alignY source pixels so that every plane starts on a whole sample.
struct Placement {
    RECT source{};
    RECT dest{};
};
Placement PlacePicture(int sourceWidth, int sourceHeight, AVRational sampleAspect, int clientWidth, int clientHeight,
                       Scaling scaling, int alignX = 1, int alignY = 1);

class PictureConverter {
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Fills out (reusing its buffer) for a client area of the given size; false when the
    // source cannot be converted or the client area is empty.
    bool Convert(const SourcePicture& source, SIZE client, Scaling scaling, Picture* out);

private:
    bool Prepare(const SourcePicture& source, const Placement& placement);

    struct Setup {
        int width, height;
        AVPixelFormat format;
        int destWidth, destHeight, colorspace, fullRange;
    };
    SwsContext* context_ = nullptr;
    Setup setup_{};
};

}  // namespace lv::video
