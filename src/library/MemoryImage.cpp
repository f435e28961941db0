/*
 * Copies image bytes into a global memory block, puts a stream over it and has GDI+ decode a
 * bitmap from that stream. Each load first drops the previous picture, and the size is asked of
 * GDI+ only when Width or Height first needs it.
 */
#include "library/MemoryImage.h"

#include <cstring>

#include "base/Log.h"

namespace lv {

using namespace Gdiplus::DllExports;

MemoryImage::~MemoryImage() { MemoryImage::Clear(); }

// Releases in the reverse order of creation, because GDI+ may still read from the stream while the
// bitmap lives. Also clears what a load that failed halfway left behind.
void MemoryImage::Clear() {
    if (bitmap_) {
        GdipDisposeImage(bitmap_);
        bitmap_ = nullptr;
    }
    if (stream_) {
        stream_->Release();
        stream_ = nullptr;
    }
    if (memoryBlock_) {
        GlobalFree(memoryBlock_);
        memoryBlock_ = nullptr;
    }
    width_ = 0;
    height_ = 0;
}

bool MemoryImage::LoadFromBytes(std::string_view bytes) {
    Clear();
    if (bytes.size() < 5) return false;
    memoryBlock_ = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, memoryBlock_ != nullptr);
    // FALSE keeps the block ours when the stream is released, so Clear frees it itself.
    LV_RETURN_VALUE_IF_FAILED(false, CreateStreamOnHGlobal(memoryBlock_, FALSE, &stream_));
    void* data = GlobalLock(memoryBlock_);
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, data != nullptr);
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memoryBlock_);
    Gdiplus::GpBitmap* bitmap = nullptr;
    const Gdiplus::GpStatus status = GdipCreateBitmapFromStream(stream_, &bitmap);
    bitmap_ = bitmap;
    // Bytes that are no picture are outside input: noted, not an error of ours.
    if (!bitmap_) LV_LOG_WARN("GDI+ decodes no picture from %u bytes (status %d)", static_cast<unsigned>(bytes.size()),
                              static_cast<int>(status));
    return bitmap_ != nullptr;
}

int MemoryImage::Width() {
    if (bitmap_ && width_ == 0) QuerySize();
    return width_;
}

int MemoryImage::Height() {
    if (bitmap_ && height_ == 0) QuerySize();
    return height_;
}

void MemoryImage::QuerySize() {
    if (!bitmap_ || width_ != 0) return;
    UINT w = 0, h = 0;
    GdipGetImageWidth(bitmap_, &w);
    GdipGetImageHeight(bitmap_, &h);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    // A picture without an area is dropped whole, so Handle returns null from then on.
    if (width_ == 0 || height_ == 0) Clear();
}

Gdiplus::GpImage* MemoryImage::Handle() const { return bitmap_; }

}  // namespace lv
