/*
 * Checks the conversions between GBK, UTF-16, UTF-8 and the system code page against fixed
 * strings, the quoting of a word for a POSIX shell, and searching and splitting that step through
 * GBK text by whole characters. The search cases turn on byte 0x5C, which is a backslash on its
 * own but can also be the second byte of a character.
 */
#include <gtest/gtest.h>

#include "base/Text.h"

namespace {

TEST(GbkText, RoundTripsChineseThroughUtf16) {
    const std::string gbk = "\xD6\xD0\xCE\xC4 abc";  // 中文 abc
    std::wstring wide = lv::GbkToWide(gbk);
    EXPECT_EQ(wide, L"\u4E2D\u6587 abc");
    EXPECT_EQ(lv::WideToGbk(wide), gbk);
    EXPECT_EQ(lv::WideToUtf8(wide), "\xE4\xB8\xAD\xE6\x96\x87 abc");
}

TEST(GbkText, EveryDirectionAgreesAndReplacesWhatTheTargetCannotHold) {
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 abc";  // 中文 abc
    const std::string gbk = "\xD6\xD0\xCE\xC4 abc";
    EXPECT_EQ(lv::Utf8ToGbk(utf8), gbk);
    EXPECT_EQ(lv::GbkToUtf8(gbk), utf8);
    // The test prefix runs with code page 936 as the system code page.
    EXPECT_EQ(lv::WideToAnsi(lv::AnsiToWide(gbk)), gbk);
    EXPECT_EQ(lv::Utf8ToSystem(utf8), gbk);
    EXPECT_EQ(lv::SystemToUtf8(gbk), utf8);
    EXPECT_EQ(lv::Utf8ToGbk("\xE2\x98\x82"), "?") << "U+2602 has no GBK form";
    // The literal is in two parts because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(lv::Utf8ToWide("a\xFF" "b"), L"a\uFFFDb") << "invalid UTF-8 is replaced";
    // The length is given because a string built from the bare literal would end at the zero byte.
    EXPECT_EQ(lv::Utf8ToGbk(std::string("a\0b", 3)), std::string("a\0b", 3)) << "zero bytes are kept";
    EXPECT_EQ(lv::GbkToUtf8(""), "");
    EXPECT_EQ(lv::TextOrEmpty(nullptr), "");
}

// Between single quotes a shell expands nothing, but a quote cannot stand there itself: the word
// is closed, an escaped quote added and the word opened again.
TEST(PosixShellWord, NothingInsideIsExpanded) {
    struct Case { const char* text; const char* word; } cases[] = {
        {"", "''"},
        {"/tmp/run 1", "'/tmp/run 1'"},
        {"it's", "'it'\\''s'"},
        {"$(rm -rf ~) `x` \"q\" \\", "'$(rm -rf ~) `x` \"q\" \\'"},
    };
    for (const Case& c : cases) EXPECT_EQ(lv::PosixShellWord(c.text), c.word) << c.text;
}

TEST(GbkText, CharacterWiseSearchNeverMatchesATrailByte) {
    struct Case { std::string text, needle; size_t from, expected; } cases[] = {
        {"\xB1\xED\\", "\\", 0, 2},        // 表 then a backslash: found after the character
        {"\x95\x5C", "\\", 0, std::string::npos},  // trail byte 0x5C is not a backslash
        {"\x95\x5C\\x", "\\", 0, 2},
        {"ab\"c\"", "\"", 3, 4},
        {"abc", "", 1, 1},
        {"", "a", 0, std::string::npos},
        {"\xB1", "\xB1", 0, 0},           // a lone lead byte at the end is one character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lv::FindCharWise(c.text, c.needle, c.from), c.expected) << c.text;
    }
}

TEST(GbkText, LastPieceSplitsCharacterWise) {
    EXPECT_EQ(lv::LastPiece("C:\\a\\b.mp4", "\\"), "b.mp4");
    EXPECT_EQ(lv::LastPiece("b.mp4", "\\"), "b.mp4");
    EXPECT_EQ(lv::LastPiece("C:\\a\\", "\\"), "");
    // A split by bytes would take the 0x5C inside the character for a separator and return ".mp4".
    EXPECT_EQ(lv::LastPiece("C:\\\x95\x5C.mp4", "\\"), "\x95\x5C.mp4");
}

}  // namespace
