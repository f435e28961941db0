#pragma once
// A GDI+ bitmap decoded from image file bytes held in memory. The memory block
// outlives the stream, the stream outlives the bitmap.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string_view>

namespace lv {

class MemoryImage {
public:
    MemoryImage() = default;
    virtual ~MemoryImage();
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;

    virtual void Clear();
    virtual bool LoadFromBytes(std::string_view bytes);
    virtual int Width();
    virtual int Height();
    virtual void QuerySize();
    virtual Gdiplus::GpImage* Handle() const;

private:
    HGLOBAL memoryBlock_ = nullptr;
    IStream* stream_ = nullptr;
    Gdiplus::GpImage* bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace lv
