#pragma once
// JPEG pictures decoded with libjpeg-turbo at a reduced size: its DCT scaling (1/8 to
// 8/8) skips most of the work when a picture is shown far smaller than it is stored.
#include <string_view>

#include "picture/Dib.h"

namespace lv::picture {

// JPEGs larger than this are not decoded: a progressive one keeps all its coefficients.
constexpr long long kMaxJpegPixels = 32ll << 20;

// Decodes at the smallest DCT scale still covering the limit box, then shrinks to the
// size that just covers it (CoveringSize). Truncated or corrupt data gives false (no
// partial picture).
bool DecodeJpegCovering(std::string_view bytes, SIZE limit, Dib& out);

}  // namespace lv::picture
