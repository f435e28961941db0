/*
 * Writes through the LV_LOG macros into a file in a temporary directory and reads it back, to
 * check what a line holds, what the failure helpers log and return, and how the size limits are
 * kept. The fixture points the logger at that file before each test body and away from it
 * afterwards. Lines splits the content at CRLF and also fails the test when the last line has no
 * end. Lines rolled out of a full file are read from a second one with ".1" added to its name.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "TestSupport.h"

namespace {

std::wstring Wide(const std::string& ansi) {
    return std::wstring(ansi.begin(), ansi.end());  // temp paths here are ASCII
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb\r\n" start moves 0, 3, 6 and ends at the size, 6. Without the last CRLF it stops
    // at 3 of 4 and the check below fails.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the file ends inside a line";
    return lines;
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override { lv::log::SetFilePathForTesting(Wide(path_)); }
    void TearDown() override { lv::log::SetFilePathForTesting(L""); }
    std::string Text() const { return lvtest::ReadFileBytes(path_); }
    std::string OldText() const { return lvtest::ReadFileBytes(path_ + ".1"); }

    // Declared before path_, which is built from it. Both outlive TearDown, so the logger has left
    // the file when the directory object goes.
    lvtest::TempDirectory dir_;
    std::string path_ = dir_ / "Lumivane.log";
};

TEST_F(LogFile, LineCarriesLevelPlaceFunctionAndSystemText) {
    LV_LOG_INFO("started %s", "1.0.0");
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    LV_LOG_LAST_ERROR("open %s", "x.mp4");
    LV_LOG_HRESULT(E_NOINTERFACE, "QueryInterface");
    const auto lines = Lines(Text());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" INFO LogTest.cpp:"), std::string::npos) << lines[0];
    // googletest puts the body of a test into a method called TestBody, hence the function name in
    // the line.
    EXPECT_NE(lines[0].find("TestBody: started 1.0.0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("[tid "), std::string::npos);
    EXPECT_NE(lines[1].find(" ERROR "), std::string::npos);
    EXPECT_NE(lines[1].find("open x.mp4: "), std::string::npos);
    EXPECT_NE(lines[1].find("(error 2)"), std::string::npos) << lines[1];
    // An HRESULT is logged in hexadecimal, a Win32 error in decimal as above.
    EXPECT_NE(lines[2].find("(0x80004002)"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[1].find("unknown error"), std::string::npos) << "the system has a text for 2";
}

// Callers of the failure helpers, each failing in its own way.
int ThrowsRuntimeError() {
    try {
        throw std::runtime_error("disk on fire");
    }
    // The macro supplies the catch clauses, so it has to follow the closing brace of the try block
    // directly.
    LV_CATCH_LOG_RETURN(-1)
}
void ThrowsAnInteger() {
    try {
        // An int has no what(), so only a catch-all clause can log this one.
        throw 42;
    }
    LV_CATCH_LOG()
}
HRESULT PassesOnAFailure(HRESULT result, int* reached) {
    LV_RETURN_IF_FAILED(result);
    // Counts the calls that got past the macro, which returns from this function on a failure.
    ++*reached;
    return S_OK;
}
bool StopsAtAFalseWin32Result(BOOL result, int* reached) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    LV_RETURN_VALUE_IF_WIN32_FALSE(false, result);
    ++*reached;
    return true;
}

TEST_F(LogFile, FailureHelpersLogWhatFailedAndWhereThenReturn) {
    EXPECT_EQ(ThrowsRuntimeError(), -1);
    ThrowsAnInteger();
    int reached = 0;
    EXPECT_EQ(PassesOnAFailure(E_ACCESSDENIED, &reached), E_ACCESSDENIED);
    // S_FALSE is 1 and only negative HRESULTs are failures, so the function runs on to its own
    // S_OK.
    EXPECT_EQ(PassesOnAFailure(S_FALSE, &reached), S_OK) << "S_FALSE is no failure";
    EXPECT_FALSE(StopsAtAFalseWin32Result(FALSE, &reached));
    EXPECT_TRUE(StopsAtAFalseWin32Result(TRUE, &reached));
    // The S_FALSE and the TRUE call got through; the E_ACCESSDENIED and the FALSE call returned
    // early.
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(LV_LOG_IF_FAILED(E_FAIL), E_FAIL);
    const auto lines = Lines(Text());
    // Two caught exceptions, E_ACCESSDENIED, FALSE and E_FAIL make five lines; the two calls that
    // succeeded add none.
    ASSERT_EQ(lines.size(), 5u) << Text();
    EXPECT_NE(lines[0].find("ERROR LogTest.cpp:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("ThrowsRuntimeError: exception caught: disk on fire"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ThrowsAnInteger: exception caught (not a std::exception)"), std::string::npos) << lines[1];
    // "result" is the macro's argument as written in the source, just as "E_FAIL" is in the last
    // line.
    EXPECT_NE(lines[2].find("PassesOnAFailure: result: "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("(0x80070005)"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("StopsAtAFalseWin32Result: result: "), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("(error 5)"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("E_FAIL: "), std::string::npos) << lines[4];
}

TEST_F(LogFile, LoggingKeepsTheCallersLastError) {
    ::SetLastError(1234);
    LV_LOG_WARN("nothing");
    // Writing a line calls the system, which may set the last error; a caller must still be able
    // to read its own afterwards.
    EXPECT_EQ(::GetLastError(), 1234u);
}

TEST_F(LogFile, LineBreaksInAMessageStayInsideTheLine) {
    LV_LOG_ERROR("two\r\nlines\nhere");
    EXPECT_EQ(Lines(Text()).size(), 1u);
}

TEST_F(LogFile, ALongLineIsCutAtAWholeCharacter) {
    std::string chinese;
    // Two bytes each, 3000 in all, so that the message alone is too long for a line.
    for (int i = 0; i < 1500; ++i) chinese += "\xD6\xD0";  // 中
    // Either parity of the head's length: one of the two would cut inside a character.
    LV_LOG_INFO("%s", chinese.c_str());
    LV_LOG_INFO("x%s", chinese.c_str());
    for (const std::string& line : Lines(Text())) {
        EXPECT_LE(line.size() + 2, lv::log::kMaxLineBytes);
        // Lines took off the CRLF, so 2 is added back. Dropping half a character costs one byte at
        // most, so a cut line is full or one byte short.
        EXPECT_GT(line.size() + 2, lv::log::kMaxLineBytes - 2) << "cut no shorter than needed";
        // 0xD0 is the second byte of the character; a line cut inside it would end in 0xD6.
        EXPECT_EQ(line.back(), '\xD0') << "the last character is whole";
    }
}

TEST_F(LogFile, FourThreadsNeverPassTheBoundNorInterleave) {
    constexpr int kThreads = 4, kPerThread = 2500;
    const std::string padding(120, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kPerThread; ++i) LV_LOG_INFO("T%d #%05d %s|end", t, i, padding.c_str());
        });
    }
    // The threads hold a reference to padding, and the files are complete only once all have
    // ended.
    for (auto& thread : threads) thread.join();

    const std::string current = Text(), old = OldText();
    EXPECT_LE(current.size(), lv::log::kMaxFileBytes);
    EXPECT_LE(old.size(), lv::log::kMaxFileBytes);
    EXPECT_GT(old.size(), 0u) << "2 MB of lines must have rolled the file";
    std::set<std::string> seen;
    for (const std::string* text : {&old, &current}) {
        for (const std::string& line : Lines(*text)) {
            // The first ": T" is where the line's head ends and the message with its thread number
            // begins.
            const size_t tag = line.find(": T");
            ASSERT_NE(tag, std::string::npos) << line;
            ASSERT_EQ(line.substr(line.size() - 4), "|end") << line;
            // A second level after the tag would mean that another thread's head was written
            // before this line ended.
            ASSERT_EQ(line.find(" INFO ", tag), std::string::npos) << "two lines in one: " << line;
            // Nine characters from the T on are the thread and the running number, such as "T0
            // #00042".
            seen.insert(line.substr(tag + 2, 9));
        }
    }
    // The newest lines are all kept: the last line of every thread is there.
    for (int t = 0; t < kThreads; ++t) {
        char last[16];
        std::snprintf(last, sizeof last, "T%d #%05d", t, kPerThread - 1);
        EXPECT_TRUE(seen.count(last)) << last;
    }
}

}  // namespace
