#pragma once
#include <string>
#include <string_view>

namespace lvb {
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);  // skips anything that is not base64
}  // namespace lvb
