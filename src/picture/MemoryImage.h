#pragma once
// A picture GDI+ decodes from image-file bytes held in memory. GDI+ reads its stream
// lazily (a frame of an animated GIF when it is selected), so the image keeps the stream
// over its own copy of the bytes for as long as it lives.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string_view>
#include <vector>

#include "base/GdiPlus.h"
#include "base/Handles.h"
#include "picture/Dib.h"

namespace lv::picture {

class MemoryImage {
public:
    MemoryImage() = default;
    MemoryImage(MemoryImage&&) = default;
    MemoryImage& operator=(MemoryImage&&) = default;

    // Replaces what the image held. False, and empty, when the bytes are no picture GDI+
    // decodes, claim a size past kMaxFullDecodePixels, or give a size of 0.
    bool LoadFromBytes(std::string_view bytes);
    void Clear();
    // The GDI+ image, borrowed; none when empty.
    Gdiplus::GpImage* Handle() const { return image_.get(); }
    explicit operator bool() const { return static_cast<bool>(image_); }
    int Width() const;
    int Height() const;

    // Frames of an animated GIF (1 for any other picture, 0 when empty), numbered from 0.
    int FrameCount() const;
    bool SelectFrame(int frame);
    // How long each frame shows, as browsers play them: a stored delay of 0 or 1
    // hundredths shows for kMinimumFrameDelayMs, a missing one for 100 ms.
    std::vector<int> FrameDelaysMs() const;
    // How many times the frames play; 0 for ever.
    int LoopCount() const;

    static constexpr int kMinimumFrameDelayMs = 20;

private:
    // Declared first, so it is released after the image that reads it.
    ComPtr<IStream> stream_;
    UniqueGpImage image_;
};

// Copies the image's active frame, premultiplied, into a DIB of its own size.
bool CopyFrame(Gdiplus::GpImage* image, Dib& out);
// The image's active frame scaled into a new DIB of the given size.
bool RenderToDib(Gdiplus::GpImage* image, int width, int height, Dib& out);

}  // namespace lv::picture
