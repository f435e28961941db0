#pragma once
// The program's texts are GBK (code page 936) byte strings.
#include <string>
#include <string_view>

namespace lv {

constexpr unsigned kGbkCodePage = 936;

std::wstring GbkToWide(std::string_view gbk);
std::string WideToGbk(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Byte length of the GBK character that starts at text[i]: 2 for a lead byte
// (0x80 and above) with a byte after it, else 1.
inline size_t GbkCharLength(std::string_view text, size_t i) {
    return (static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size()) ? 2 : 1;
}

// Finds needle in text starting at byte offset from, trying a match only where a
// character begins, so the trail byte of a double-byte character never matches.
// Returns the byte offset or std::string_view::npos. `from` must be a character start.
size_t FindCharWise(std::string_view text, std::string_view needle, size_t from = 0);

// Splits at every occurrence of the separator, character-wise; always at least one piece.
std::string_view LastPiece(std::string_view text, std::string_view separator);

}  // namespace lv
