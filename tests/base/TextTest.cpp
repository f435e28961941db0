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
    EXPECT_EQ(lv::LastPiece("C:\\\x95\x5C.mp4", "\\"), "\x95\x5C.mp4");
}

}  // namespace
