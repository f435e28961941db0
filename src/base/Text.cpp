#include "Text.h"

#include <windows.h>

namespace lv {
namespace {

std::wstring ToWide(unsigned codePage, std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    int n = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), n);
    return wide;
}

std::string FromWide(unsigned codePage, std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string text(n, '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

std::wstring GbkToWide(std::string_view gbk) { return ToWide(kGbkCodePage, gbk); }
std::string WideToGbk(std::wstring_view wide) { return FromWide(kGbkCodePage, wide); }
std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }
std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::string Utf8ToGbk(std::string_view utf8) { return WideToGbk(Utf8ToWide(utf8)); }
std::string GbkToUtf8(std::string_view gbk) { return WideToUtf8(GbkToWide(gbk)); }
std::string Utf8ToSystem(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }
std::string SystemToUtf8(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }

size_t FindCharWise(std::string_view text, std::string_view needle, size_t from) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    for (size_t i = from; i < text.size(); i += GbkCharLength(text, i)) {
        if (text.compare(i, needle.size(), needle) == 0) return i;
    }
    return std::string_view::npos;
}

std::string_view LastPiece(std::string_view text, std::string_view separator) {
    size_t start = 0;
    for (size_t at = FindCharWise(text, separator); at != std::string_view::npos;
         at = FindCharWise(text, separator, at + separator.size())) {
        start = at + separator.size();
    }
    return text.substr(start);
}

std::string PosixShellWord(std::string_view text) {
    std::string word = "'";
    for (char c : text) {
        if (c == '\'') word += "'\\''";
        else word += c;
    }
    return word + "'";
}

}  // namespace lv
