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

// A top-down 32-bit premultiplied DIB section; a picture kept only to be drawn may be
// packed to 24 bits when it is opaque.
struct Dib {
    UniqueBitmap bitmap;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;  // every alpha is 255: drawn with a plain copy
    bool packed = false;  // 24-bit BGR: only BlendDib may use it
    bool Create(int width, int height);
    void NoteOpacity();
    // An opaque picture to 24 bits: three quarters of the memory, drawn the same.
    void PackOpaque();
    explicit operator bool() const { return bits != nullptr; }
};

// Area average of `channels`-byte pixels (3: BGR, opaque; 4: premultiplied BGRA) into a
// DIB already created at the smaller size: every pixel is the mean of those it covers.
void ShrinkPixels(const BYTE* source, int width, int height, int stride, int channels, Dib& out);
// The centre width x height part of a DIB.
bool CropCentre(const Dib& source, int width, int height, Dib& out);
// The size that covers limitWidth x limitHeight with the aspect kept, never larger than
// the picture.
SIZE CoveringSize(long long width, long long height, int limitWidth, int limitHeight);

// Decodes still-picture bytes with GDI+ and keeps the picture just large enough to cover
// the limit box; with crop, only the part inside the box. GIFs give their first frame;
// pictures that claim more than a full decode may hold, and bytes that are no picture,
// give false.
bool DecodeCovering(std::string_view bytes, int limitWidth, int limitHeight, bool crop, Dib& out);

// Copies the image's active frame, premultiplied, into a DIB of its own size.
bool CopyFrame(Gdiplus::GpImage* image, Dib& out);
// Scales a DIB: averaging the covered source pixels when shrinking, bilinear when growing.
bool Resample(const Dib& source, int width, int height, Dib& out);
// The image's active frame scaled into a new DIB of the given size.
bool RenderToDib(Gdiplus::GpImage* image, int width, int height, Dib& out);
// AlphaBlend of a whole DIB into `dest`, with a constant opacity on top of its alpha.
void BlendDib(HDC dc, const Dib& dib, const RECT& dest, const RECT& source, BYTE opacity);

}  // namespace lv::toolkit
