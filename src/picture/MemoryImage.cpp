/*
 * Decodes image bytes through GDI+ over a private stream and copies frames out into DIBs.
 * LoadFromBytes empties the object, checks the claimed size, and only then lets GDI+ see the data.
 * The frame methods ask the live image each time instead of caching answers. CopyFrame and
 * RenderToDib read whichever frame is active, so SelectFrame has to come before them.
 */
#include "picture/MemoryImage.h"

#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "picture/ImageHeader.h"

namespace lv::picture {
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {
// FrameDimensionTime, declared here as the SDK's definition lives in a library mingw lacks.
const GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr PROPID kFrameDelayTag = 0x5100;  // LONG per frame, in 1/100 s
constexpr PROPID kLoopCountTag = 0x5101;   // SHORT, 0 for ever
constexpr int kMissingDelayMs = 100;

// Asks for the size first, then fills a buffer of that size, which holds the PropertyItem and its
// data together. The item's value pointer points into this same buffer, so callers keep the vector
// alive while they read, and must not read through a copy of it. A null image or a missing tag
// gives an empty vector.
std::vector<BYTE> ReadProperty(GpImage* image, PROPID id) {
    UINT size = 0;
    if (!image || GdipGetPropertyItemSize(image, id, &size) != Ok || size < sizeof(PropertyItem)) return {};
    std::vector<BYTE> buffer(size);
    if (GdipGetPropertyItem(image, id, size, reinterpret_cast<PropertyItem*>(buffer.data())) != Ok) return {};
    return buffer;
}

// A stream over a movable copy of the bytes; the stream frees the copy when released.
ComPtr<IStream> StreamOverCopy(std::string_view bytes) {
    ComPtr<IStream> stream;
    // CreateStreamOnHGlobal needs a movable block, which is why the memory has to be locked to be
    // filled.
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    LV_RETURN_VALUE_IF_WIN32_FALSE(stream, static_cast<bool>(memory));
    void* data = GlobalLock(memory.get());
    LV_RETURN_VALUE_IF_WIN32_FALSE(stream, data != nullptr);
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory.get());
    // TRUE makes the stream the owner of the block. The handle is let go only after this has
    // succeeded: earlier, a failure would leak the block; not at all, and it would be freed twice.
    LV_RETURN_VALUE_IF_FAILED(stream, CreateStreamOnHGlobal(memory.get(), TRUE, stream.put()));
    memory.release();
    return stream;
}
}  // namespace

bool MemoryImage::LoadFromBytes(std::string_view bytes) {
    // Emptying first means that every failure below leaves no old picture behind.
    Clear();
    if (bytes.empty() || !FitsFullDecode(bytes)) return false;
    StartGdiPlus();
    ComPtr<IStream> stream = StreamOverCopy(bytes);
    if (!stream) return false;
    // Success is judged by the pointer: it starts null and stays so unless the call sets it.
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromStream(stream.get(), &bitmap);
    UniqueGpImage image(bitmap);
    if (!image) return false;  // no picture: outside input, its caller says what it was
    stream_ = std::move(stream);
    image_ = std::move(image);
    // Width and Height read image_, so this test has to follow the moves above.
    if (Width() == 0 || Height() == 0) {
        Clear();
        return false;
    }
    return true;
}

// The image goes first because it may still read from the stream.
void MemoryImage::Clear() {
    image_.reset();
    stream_.reset();
}

int MemoryImage::Width() const {
    UINT w = 0;
    if (image_) GdipGetImageWidth(image_.get(), &w);
    return static_cast<int>(w);
}

int MemoryImage::Height() const {
    UINT h = 0;
    if (image_) GdipGetImageHeight(image_.get(), &h);
    return static_cast<int>(h);
}

int MemoryImage::FrameCount() const {
    if (!image_) return 0;
    UINT frames = 0;
    GUID dimension = kFrameDimensionTime;
    // A picture without a time dimension fails here or reports no frames, and counts as one still
    // frame.
    if (GdipImageGetFrameCount(image_.get(), &dimension, &frames) != Ok || frames == 0) return 1;
    return static_cast<int>(frames);
}

bool MemoryImage::SelectFrame(int frame) {
    if (!image_ || frame < 0 || frame >= FrameCount()) return false;
    // A still picture may have no time dimension to select in, and its only frame is already
    // active.
    if (FrameCount() == 1) return true;
    GUID dimension = kFrameDimensionTime;
    return GdipImageSelectActiveFrame(image_.get(), &dimension, static_cast<UINT>(frame)) == Ok;
}

// Gives exactly one entry per frame, so an empty image gives an empty list.
std::vector<int> MemoryImage::FrameDelaysMs() const {
    const int count = FrameCount();
    const std::vector<BYTE> delays = ReadProperty(image_.get(), kFrameDelayTag);
    const auto* item = delays.empty() ? nullptr : reinterpret_cast<const PropertyItem*>(delays.data());
    std::vector<int> ms;
    for (int i = 0; i < count; ++i) {
        LONG centiseconds = kMissingDelayMs / 10;
        // A tag shorter than the frame count is read as far as it goes. With 8 bytes stored,
        // frames 0 and 1 have delays, while frame 2 would need 12 and keeps the default of 10
        // hundredths, 100 ms. A stored 1 becomes 10 ms and is raised to 20.
        if (item && item->value && (i + 1) * sizeof(LONG) <= item->length) {
            std::memcpy(&centiseconds, static_cast<const BYTE*>(item->value) + i * sizeof(LONG), sizeof(LONG));
        }
        ms.push_back(std::max(kMinimumFrameDelayMs, static_cast<int>(centiseconds) * 10));
    }
    return ms;
}

int MemoryImage::LoopCount() const {
    const std::vector<BYTE> loops = ReadProperty(image_.get(), kLoopCountTag);
    if (loops.empty()) return 0;
    const auto* item = reinterpret_cast<const PropertyItem*>(loops.data());
    if (!item->value || item->length < sizeof(SHORT)) return 0;
    SHORT count = 0;
    std::memcpy(&count, item->value, sizeof count);
    return count;
}

bool CopyFrame(GpImage* image, Dib& out) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    if (w == 0 || h == 0 || !out.Create(static_cast<int>(w), static_cast<int>(h))) return false;
    // Locking with a caller-owned buffer converts straight into the DIB.
    BitmapData data{};
    // With a caller-owned buffer these fields are input: they tell GDI+ where and how to write.
    // Four bytes a pixel keep each row aligned, so the stride needs no padding.
    data.Width = w;
    data.Height = h;
    data.Stride = static_cast<INT>(w * 4);
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = out.bits;
    GpRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
    auto* bitmap = static_cast<GpBitmap*>(image);
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                           &data) != Ok) {
        return false;
    }
    GdipBitmapUnlockBits(bitmap, &data);
    out.NoteOpacity();
    return true;
}

// A 24-bit picture that is not enlarged in either direction is shrunk directly; everything else,
// or a failed lock, goes through a full-size copy and Resample. A negative width or height turns
// into a huge UINT and so misses the direct path.
bool RenderToDib(GpImage* image, int width, int height, Dib& out) {
    if (!image) return false;
    UINT w = 0, h = 0;
    PixelFormat format = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    GdipGetImagePixelFormat(image, &format);
    if (format == PixelFormat24bppRGB && static_cast<UINT>(width) <= w && static_cast<UINT>(height) <= h &&
        out.Create(width, height)) {
        // Photos: shrink straight from the decoded pixels, skipping a full-size copy.
        BitmapData data{};
        GpRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
        auto* bitmap = static_cast<GpBitmap*>(image);
        if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat24bppRGB, &data) == Ok) {
            // The stride comes from GDI+ because 24-bit rows are padded to four bytes: 5 pixels
            // take 15 bytes but a row is 16.
            ShrinkPixels(static_cast<const BYTE*>(data.Scan0), static_cast<int>(w), static_cast<int>(h), data.Stride,
                         3, out);
            GdipBitmapUnlockBits(bitmap, &data);
            out.opaque = true;
            return true;
        }
    }
    Dib full;
    if (!CopyFrame(image, full)) return false;
    if (full.width == width && full.height == height) {
        out = std::move(full);
        return true;
    }
    return Resample(full, width, height, out);
}

}  // namespace lv::picture
