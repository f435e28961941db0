#pragma once
// The only reading project.json gets: UTF-8 to GBK, and a value cut out between markers.
#include <string>
#include <string_view>

namespace lv {

// UTF-8 bytes to GBK text: characters GBK cannot hold become '?', a BOM is kept,
// a zero byte ends the text.
std::string Utf8ToAnsi(std::string_view bytes);

// The text between the first start marker and the next end marker after it, or "".
// Both searches go character-wise, never matching on a GBK trail byte.
std::string ExtractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

}  // namespace lv
