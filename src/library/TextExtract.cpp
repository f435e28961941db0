#include "library/TextExtract.h"

#include <windows.h>

#include <vector>

#include "base/Text.h"

namespace lv {

std::string Utf8ToAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (units < 0) units = 0;
    std::vector<wchar_t> wide(static_cast<size_t>(units) + 1, L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, wide.data(), units);
    int n = WideCharToMultiByte(kGbkCodePage, 0, wide.data(), units + 1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::vector<char> ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(kGbkCodePage, 0, wide.data(), units + 1, ansi.data(), n, nullptr, nullptr);
    return std::string(ansi.data());  // up to the first zero byte
}

std::string ExtractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    size_t start = FindCharWise(text, startMarker);
    if (start == std::string_view::npos) return {};
    size_t from = start + startMarker.size();
    size_t end = FindCharWise(text, endMarker, from);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(from, end - from));
}

}  // namespace lv
