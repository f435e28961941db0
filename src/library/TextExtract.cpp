/*
 * Converts UTF-8 text to GBK and cuts values out between markers, with no parsing of the structure
 * around them.
 */
#include "library/TextExtract.h"

#include "base/Text.h"

namespace lv {

std::string Utf8ToAnsi(std::string_view bytes) {
    std::string text = Utf8ToGbk(bytes);
    text.resize(std::char_traits<char>::length(text.c_str()));  // up to the first zero byte
    return text;
}

std::string ExtractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    size_t start = FindCharWise(text, startMarker);
    if (start == std::string_view::npos) return {};
    // For "file":"a.mp4" with markers "file":" and ", from is 8, end is 13 and the result a.mp4.
    size_t from = start + startMarker.size();
    size_t end = FindCharWise(text, endMarker, from);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(from, end - from));
}

}  // namespace lv
