/*
 * Pins down two text helpers: the conversion from UTF-8 to GBK bytes, and the cut between a start
 * and an end marker. Both are driven by tables of named cases, and the name is printed when a case
 * fails. The strings are spelled as byte escapes where the exact encoding matters.
 */
#include <gtest/gtest.h>

#include "library/TextExtract.h"

namespace {

using lv::ExtractBetween;
using lv::Utf8ToAnsi;

TEST(Utf8ToAnsi, MatchesIconvAndReplacesWhatGbkCannotHold) {
    // Expected bytes for representable text are `iconv -f UTF-8 -t CP936` output.
    struct Case { const char* name; std::string utf8, gbk; } cases[] = {
        {"empty", "", ""},
        {"only a zero byte", std::string("\0", 1), ""},
        {"ascii", "Lumivane 2026", "Lumivane 2026"},
        {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
        {"mixed", "Lumivane \xE5\xA3\x81\xE7\xBA\xB8 2026", "Lumivane \xB1\xDA\xD6\xBD 2026"},
        {"cp936 extras", "\xE2\x82\xAC\xC2\xB7\xE2\x80\x94\xE2\x80\x9C", "\x80\xA1\xA4\xA1\xAA\xA1\xB0"},
        {"latin", "\xC3\xA9", "\xA8\xA6"},
        {"umbrella outside gbk", "\xE2\x98\x82", "?"},
        {"emoji: one mark per UTF-16 unit", "a\xF0\x9F\x98\x80z", "a??z"},
        {"bom kept, as a replacement", "\xEF\xBB\xBFx", "?x"},
        {"embedded zero ends the text", std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.gbk) << c.name;
}

TEST(Utf8ToAnsi, InvalidUtf8NeverFails) {
    std::string junk;
    // Since 131 is odd, the formula runs through all 256 byte values before it repeats. The first
    // zero byte comes at i = 211 (211 * 131 + 7 = 108 * 256), and a zero ends the converted text.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
    std::string text = Utf8ToAnsi(junk);
    EXPECT_LE(text.size(), junk.size() * 2);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(ExtractBetween, CutsBetweenTheFirstStartAndTheNextEnd) {
    // The marker includes one space on either side of the colon, so text such as "title": with no
    // space before the colon is not found.
    const std::string title = "\"title\" : \"";
    struct Case { const char* name; std::string text, start, end, expected; } cases[] = {
        {"plain", "ab\"title\" : \"x\"cd", title, "\"", "x"},
        {"start at the very end", "ab\"title\" : \"", title, "\"", ""},
        {"end right after start", "\"title\" : \"\"", title, "\"", ""},
        {"no start", "abc", title, "\"", ""},
        {"no end", "\"title\" : \"abc", title, "\"", ""},
        {"first occurrence wins", "\"title\" : \"one\" \"title\" : \"two\"", title, "\"", "one"},
        {"other spacing is no match", "\"title\": \"x\"", title, "\"", ""},
        {"case matters", "\"Title\" : \"x\"", title, "\"", ""},
        {"escaped quote cuts after the backslash", "\"title\" : \"A \\\"B\\\"\"", title, "\"", "A \\"},
        {"raw escape kept", "\"title\" : \"\\u2602\"", title, "\"", "\\u2602"},
        {"gbk text", "\"title\" : \"\xD6\xD0\xCE\xC4\"", title, "\"", "\xD6\xD0\xCE\xC4"},
        {"backslash after a character", "\xB1\xED\\", "\xB1\xED", "\\", ""},
        {"trail byte is not a backslash", "x\x95\x5C" "y\\z", "x", "\\", "\x95\x5Cy"},
        {"start marker on a trail byte", "\x95\x5Cq\\ok\\", "\\", "\\", "ok"},
    };
    // The last cases need a search that steps by whole GBK characters. In x, 0x95 0x5C, y, \, z
    // the 0x5C is the second half of a character, so the cut runs on to the real backslash and
    // yields 0x95 0x5C y.
    for (const Case& c : cases) EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected) << c.name;
}

}  // namespace
