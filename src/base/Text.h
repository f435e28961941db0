#pragma once
// The one text-conversion layer. The program's texts are GBK (code page 936) byte
// strings; the engines' interfaces speak the system (ANSI) code page; files and the
// browser's protocol speak UTF-8; Windows' W functions speak UTF-16. Every conversion
// goes through here. Characters the target cannot hold become the system's
// replacement character; invalid input is replaced, never an error; "" gives "".
#include <string>
#include <string_view>

namespace lv {

constexpr unsigned kGbkCodePage = 936;

std::wstring GbkToWide(std::string_view gbk);
std::string WideToGbk(std::wstring_view wide);
// The system code page (CP_ACP), the engines' text form.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToSystem(std::string_view utf8);
std::string SystemToUtf8(std::string_view ansi);

// A zero-terminated text as a view; null gives "".
inline std::string_view TextOrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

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

// One word for a POSIX shell: the text in single quotes, each ' written as '\''.
// Nothing inside is expanded by the shell.
std::string PosixShellWord(std::string_view text);

}  // namespace lv
