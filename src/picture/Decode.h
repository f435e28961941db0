#pragma once
// The one way a still picture is made from image-file bytes to be shown small (list
// previews, marks): JPEG with libjpeg-turbo's scaled decoding, every other format GDI+
// decodes (PNG, GIF, BMP) with GDI+, GIFs by their first frame. The header is judged
// first: outside pictures that claim more than a full decode may hold give nothing.
#include <windows.h>

#include <string_view>

#include "picture/Dib.h"

namespace lv::picture {

// The picture just large enough to cover the limit box (device pixels), never larger
// than it is stored; with crop only the centre part inside the box. Kept to be drawn:
// an opaque picture comes packed to 24 bits. Empty when the bytes are no usable picture.
// Safe on any thread once GDI+ is started.
Dib DecodeCovering(std::string_view bytes, SIZE limit, bool crop);

}  // namespace lv::picture
