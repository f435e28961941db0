#pragma once
// Decoded pictures as premultiplied 32-bit DIB sections, which GDI's AlphaBlend draws,
// and the scaling and cropping that keep a picture only as large as it is shown.
#include <windows.h>

#include "base/Handles.h"

namespace lv::picture {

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

// Scales a DIB: averaging the covered source pixels when shrinking, bilinear when growing.
bool Resample(const Dib& source, int width, int height, Dib& out);
// AlphaBlend of a whole DIB into `dest`, with a constant opacity on top of its alpha.
void BlendDib(HDC dc, const Dib& dib, const RECT& dest, const RECT& source, BYTE opacity);

}  // namespace lv::picture
