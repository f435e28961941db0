#pragma once
// JPEG pictures decoded with libjpeg-turbo at a reduced size: its DCT scaling (1/8 to
// 8/8) skips most of the work when a picture is shown far smaller than it is stored.
#include <string_view>

#include "toolkit/ImageDecode.h"

namespace lv::toolkit {

// JPEGs larger than this are not decoded: a progressive one keeps all its coefficients.
constexpr long long kMaxJpegPixels = 32ll << 20;

// Decodes at the smallest DCT scale still covering the limit box, then keeps the picture
// exactly as DecodeCovering would: just large enough to cover the box, with crop only
// the part inside it. Truncated or corrupt data gives false (no partial picture).
bool DecodeJpegCovering(std::string_view bytes, int limitWidth, int limitHeight, bool crop, Dib& out);

}  // namespace lv::toolkit
