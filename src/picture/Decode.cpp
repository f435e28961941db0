#include "picture/Decode.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "picture/ImageHeader.h"
#include "picture/JpegDecode.h"
#include "picture/MemoryImage.h"

namespace lv::picture {
namespace {

// GDI+ decodes one picture at a time: it is not known to be safe everywhere for decoding
// on several threads at once, and only the few pictures that are no JPEG take this path.
std::mutex g_gdiPlusDecode;

bool DecodeWithGdiPlus(std::string_view bytes, SIZE limit, Dib& out) {
    std::string firstFrame;
    if (ReadImageHeader(bytes).format == ImageFormat::Gif) {
        firstFrame = FirstGifFrame(bytes);
        bytes = firstFrame;
    }
    std::lock_guard lock(g_gdiPlusDecode);
    MemoryImage image;
    if (!image.LoadFromBytes(bytes)) return false;
    const SIZE size = CoveringSize(image.Width(), image.Height(), limit.cx, limit.cy);
    return RenderToDib(image.Handle(), size.cx, size.cy, out);
}

}  // namespace

Dib DecodeCovering(std::string_view bytes, SIZE limit, bool crop) {
    Dib covering;
    const bool decoded = ReadImageHeader(bytes).format == ImageFormat::Jpeg ? DecodeJpegCovering(bytes, limit, covering)
                                                                             : DecodeWithGdiPlus(bytes, limit, covering);
    if (!decoded) return Dib{};
    Dib shown;
    if (!crop || (covering.width <= limit.cx && covering.height <= limit.cy)) {
        shown = std::move(covering);
    } else if (!CropCentre(covering, std::min<int>(covering.width, limit.cx), std::min<int>(covering.height, limit.cy),
                           shown)) {
        return Dib{};
    }
    shown.PackOpaque();
    return shown;
}

}  // namespace lv::picture
