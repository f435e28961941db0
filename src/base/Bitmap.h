#pragma once
#include <windows.h>

namespace lv {

// Header of a top-down 32-bit BGRA picture (or 24-bit BGR, rows padded to 4 bytes), as
// SetDIBitsToDevice and CreateDIBSection take it.
inline BITMAPINFO TopDownBitmapInfo(int width, int height, WORD bitsPerPixel = 32) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace lv
