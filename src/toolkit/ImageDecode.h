#pragma once
// Decoding image-file bytes with GDI+: a GDI+ image over a stream over a private copy
// of the bytes (GDI+ reads the stream lazily, so all three live as long as the image),
// and premultiplied 32-bit DIBs that GDI's AlphaBlend draws.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string_view>

#include "base/GdiPlus.h"
#include "base/Handles.h"

namespace lv::toolkit {

class StreamImage {
public:
    StreamImage() = default;
    ~StreamImage() { Reset(); }
    StreamImage(const StreamImage&) = delete;
    StreamImage& operator=(const StreamImage&) = delete;

    // False (and empty) when the bytes are empty or not an image.
    bool Load(std::string_view bytes);
    void Reset();
    Gdiplus::GpImage* get() const { return image_.get(); }
    explicit operator bool() const { return image_.get() != nullptr; }
    UINT width() const;
    UINT height() const;

private:
    UniqueGpImage image_;
    ComPtr<IStream> stream_;
};

// A top-down 32-bit premultiplied DIB section.
struct Dib {
    UniqueBitmap bitmap;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    bool Create(int width, int height);
    explicit operator bool() const { return bits != nullptr; }
};

// Copies the image's active frame, premultiplied, into a DIB of its own size.
bool CopyFrame(Gdiplus::GpImage* image, Dib& out);
// Scales a DIB: averaging the covered source pixels when shrinking, bilinear when growing.
bool Resample(const Dib& source, int width, int height, Dib& out);
// The image's active frame scaled into a new DIB of the given size.
bool RenderToDib(Gdiplus::GpImage* image, int width, int height, Dib& out);
// AlphaBlend of a whole DIB into `dest`, with a constant opacity on top of its alpha.
void BlendDib(HDC dc, const Dib& dib, const RECT& dest, const RECT& source, BYTE opacity);

}  // namespace lv::toolkit
