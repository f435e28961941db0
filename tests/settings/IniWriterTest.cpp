#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "settings/Settings.h"

namespace {

using lvtest::ReadFileBytes;
using lvtest::WriteFileBytes;

struct Write { const char* section; const char* key; const char* value; };

// Each case starts from an initial file and applies writes. Our writer and the profile
// API must leave files that read the same; from no file (the program's own case) they
// must leave the same bytes. Wine's profile API rewrites a whole file in its own layout,
// so for a file edited by hand only the contents can agree.
struct WriterCase {
    const char* name;
    std::string initial;  // "\x01" = no file at all
    std::vector<Write> writes;
};

const char kNoFile[] = "\x01";

std::vector<WriterCase> WriterCases() {
    const char* volume = "\xD2\xF4\xC1\xBF";        // 音量
    const char* kind = "\xB6\xAF\xCC\xAC\xB1\xDA\xD6\xBD";  // 动态壁纸
    return {
        {"comment line kept", "; made by hand\r\n[Catalog]\r\na=1\r\n", {{"Catalog", "a", "2"}}},
        {"new file", kNoFile, {{"Catalog", volume, "35"}}},
        {"two keys then replace", kNoFile,
         {{"Catalog", volume, "35"}, {"Catalog", kind, "1"}, {"Catalog", volume, "80"}}},
        {"empty file", "", {{"Catalog", "Catalog", "C:\\x\\a.mp4"}}},
        {"other section first", "[Other]\r\na=1\r\n", {{"Catalog", volume, "5"}}},
        {"key case differs", "[Catalog]\r\nCATALOG=old\r\n", {{"Catalog", "Catalog", "new"}}},
        {"section case differs", "[catalog]\r\nx=1\r\n", {{"Catalog", "y", "2"}}},
        {"append after last key", "[Catalog]\r\na=1\r\nb=2\r\n\r\n[Next]\r\nc=3\r\n", {{"Catalog", "z", "9"}}},
        {"no final newline", "[Catalog]\r\na=1", {{"Catalog", "b", "2"}}},
        {"spaces around key", "[Catalog]\r\n  a  = 1\r\n", {{"Catalog", "a", "2"}}},
        {"empty value", kNoFile, {{"Catalog", "a", ""}}},
        {"gbk value", kNoFile, {{"Catalog", "Catalog", "C:\\\xB6\xAF\xCC\xAC\\\xD6\xD0\xCE\xC4.mp4"}}},
    };
}

// Every section with every key=value line, as the profile API reads the file.
std::string ProfileContents(const std::string& path) {
    std::string names(4096, '\0');
    names.resize(GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path.c_str()));
    std::string contents;
    for (size_t at = 0; at < names.size(); at += strlen(names.c_str() + at) + 1) {
        const char* section = names.c_str() + at;
        std::string keys(8192, '\0');
        keys.resize(GetPrivateProfileSectionA(section, keys.data(), static_cast<DWORD>(keys.size()), path.c_str()));
        contents += std::string("[") + section + "]" + keys + "|";
    }
    return contents;
}

class IniWriter : public ::testing::Test {
protected:
    lvtest::TempDirectory dir;
    std::string ours = dir / "ours.ini";
    std::string api = dir / "api.ini";
};

TEST_F(IniWriter, LeavesTheSameBytesAsTheProfileApi) {
    for (const WriterCase& c : WriterCases()) {
        DeleteFileA(ours.c_str());
        DeleteFileA(api.c_str());
        if (c.initial != kNoFile) {
            WriteFileBytes(ours, c.initial);
            WriteFileBytes(api, c.initial);
        }
        for (const Write& w : c.writes) {
            ASSERT_TRUE(lv::WriteProfileStringAtomic(ours, w.section, w.key, w.value)) << c.name;
            WritePrivateProfileStringA(w.section, w.key, w.value, api.c_str());
        }
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, api.c_str());  // flush the API's cache
        if (c.initial == kNoFile) {
            EXPECT_EQ(ReadFileBytes(ours), ReadFileBytes(api)) << c.name;
        }
        EXPECT_EQ(ProfileContents(ours), ProfileContents(api)) << c.name;
        for (const Write& w : c.writes) {
            EXPECT_EQ(lv::ReadProfileString(ours, w.section, w.key, "?"),
                      lv::ReadProfileString(api, w.section, w.key, "?")) << c.name << " " << w.key;
        }
    }
}

TEST_F(IniWriter, GbkKeysRoundTripThroughTheProfileApi) {
    const char* keys[] = {"\xD2\xF4\xC1\xBF", "\xB6\xAF\xCC\xAC\xB1\xDA\xD6\xBD", "\xD7\xD4\xB6\xAF\xC6\xF4\xB6\xAF",
                          "\xC6\xA4\xB7\xF4", "\xD1\xD5\xC9\xAB", "Catalog"};
    int n = 0;
    for (const char* key : keys) {
        std::string value = "value-" + std::to_string(n++) + "-\xD6\xD0";
        ASSERT_TRUE(lv::WriteProfileStringAtomic(ours, "Catalog", key, value.c_str()));
    }
    n = 0;
    for (const char* key : keys) {
        std::string value = "value-" + std::to_string(n++) + "-\xD6\xD0";
        char buffer[256] = {};
        GetPrivateProfileStringA("Catalog", key, "", buffer, sizeof buffer, ours.c_str());
        EXPECT_EQ(std::string(buffer), value);
    }
    std::string bytes = ReadFileBytes(ours);
    EXPECT_EQ(bytes.rfind("[Catalog]\r\n", 0), 0u) << "no BOM, section first";
}

// UTF-16LE bytes of an ASCII/UTF-8 text, for files saved as "Unicode" by hand.
std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// A Settings.ini saved by Notepad: the profile API reads it through its byte-order mark,
// and our writer writes into the same section in the same encoding.
TEST_F(IniWriter, FileWithAByteOrderMarkKeepsItsSectionAndEncoding) {
    const char* volumeGbk = "\xD2\xF4\xC1\xBF";                     // 音量
    const char* kindGbk = "\xB6\xAF\xCC\xAC\xB1\xDA\xD6\xBD";    // 动态壁纸
    const std::string pathGbk = "C:\\\xD6\xD0\xCE\xC4.mp4";           // C:\中文.mp4
    const std::string utf8Bom = "\xEF\xBB\xBF";
    const std::string utf8Text = "[Catalog]\r\n\xE9\x9F\xB3\xE9\x87\x8F=30\r\n";  // 音量=30
    struct Case {
        const char* name;
        std::string initial, expected;
    } cases[] = {
        {"UTF-8", utf8Bom + utf8Text,
         utf8Bom + "[Catalog]\r\n\xE9\x9F\xB3\xE9\x87\x8F=55\r\n"
                   "\xE5\x8A\xA8\xE6\x80\x81\xE5\xA3\x81\xE7\xBA\xB8=1\r\n"
                   "Catalog=C:\\\xE4\xB8\xAD\xE6\x96\x87.mp4\r\n"},
        {"UTF-16", "\xFF\xFE" + Utf16Bytes(L"[Catalog]\r\n\u97F3\u91CF=30\r\n"),
         "\xFF\xFE" + Utf16Bytes(L"[Catalog]\r\n\u97F3\u91CF=55\r\n\u52A8\u6001\u58C1\u7EB8=1\r\n"
                                 L"Catalog=C:\\\u4E2D\u6587.mp4\r\n")},
    };
    for (const Case& c : cases) {
        WriteFileBytes(ours, c.initial);
        EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", volumeGbk, "?"), "30") << c.name << ": the API reads the mark";
        ASSERT_TRUE(lv::WriteProfileStringAtomic(ours, "Catalog", volumeGbk, "55")) << c.name;
        ASSERT_TRUE(lv::WriteProfileStringAtomic(ours, "Catalog", kindGbk, "1")) << c.name;
        ASSERT_TRUE(lv::WriteProfileStringAtomic(ours, "Catalog", "Catalog", pathGbk.c_str())) << c.name;
        const std::string bytes = ReadFileBytes(ours);
        EXPECT_EQ(bytes, c.expected) << c.name;
        EXPECT_EQ(Count(bytes, std::string(volumeGbk)), 0u) << c.name << ": no GBK key in the file";
        EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", volumeGbk, "?"), "55") << c.name;
        EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", kindGbk, "?"), "1") << c.name;
        EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", "Catalog", "?"), pathGbk) << c.name;
    }
}

TEST_F(IniWriter, ReadsDefaultsForMissingFileSectionAndKey) {
    EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", "a", "0"), "0");
    EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", "a", ""), "");
    WriteFileBytes(ours, "[Other]\r\na=1\r\n");
    EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", "a", "2"), "2");
    WriteFileBytes(ours, "[Catalog]\r\nb=1\r\n");
    EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", "a", "3"), "3");
}

TEST_F(IniWriter, ReadOnlyFileKeepsItsContentSilently) {
    WriteFileBytes(ours, "[Catalog]\r\na=1\r\n");
    SetFileAttributesA(ours.c_str(), FILE_ATTRIBUTE_READONLY);
    lvtest::LogCapture logged;
    EXPECT_FALSE(lv::WriteProfileStringAtomic(ours, "Catalog", "a", "2"));
    EXPECT_TRUE(logged.Contains("ERROR Settings.cpp:")) << logged.Text();
    EXPECT_TRUE(logged.Contains("a not written: " + ours + " is read-only")) << "silent for the user, not for the log";
    SetFileAttributesA(ours.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(ours), "[Catalog]\r\na=1\r\n");
    // No temp file is left behind.
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir / "ours.ini.~*").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(IniWriter, AReadOnlyFileOrAFolderIsLoggedOncePerRun) {
    WriteFileBytes(ours, "[Catalog]\r\na=1\r\n");
    SetFileAttributesA(ours.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string folder = dir / "folder.ini";
    CreateDirectoryA(folder.c_str(), nullptr);
    lvtest::LogCapture logged;
    for (const std::string& path : {ours, folder})
        for (const char* value : {"2", "3", "4"}) EXPECT_FALSE(lv::WriteProfileStringAtomic(path, "Catalog", "a", value));
    SetFileAttributesA(ours.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string text = logged.Text();
    for (const std::string& path : {ours, folder}) {
        const std::string line = path + " is read-only or a folder";
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged more than once: " << text;
    }
    EXPECT_EQ(ReadFileBytes(ours), "[Catalog]\r\na=1\r\n");
}

// A reader that has the file open while a write moves the new file over it, as the
// profile API has for a moment on any thread or in any process (and virus scanners on
// Windows). Readers see the old file or the new one, never none (probed: 0 empty reads in
// 40000 beside 2000 writes); but the move fails while the file is open.
struct HeldCase {
    const char* name;
    DWORD heldMs;       // how long the reader keeps the file open
    bool written;
};

TEST_F(IniWriter, AReaderHoldingTheFileDelaysAWriteAndCostsItOnlyWhenItNeverLetsGo) {
    const HeldCase cases[] = {{"a reader for a moment", 150, true}, {"a reader that never lets go", 4000, false}};
    for (const HeldCase& c : cases) {
        ASSERT_TRUE(lv::WriteProfileStringAtomic(ours, "Catalog", "Catalog", "old")) << c.name;
        HANDLE held = CreateFileA(ours.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.name;
        std::thread reader([&] {
            Sleep(c.heldMs);
            CloseHandle(held);
        });
        lvtest::LogCapture logged;
        EXPECT_EQ(lv::WriteProfileStringAtomic(ours, "Catalog", "Catalog", "new"), c.written) << c.name;
        reader.join();
        EXPECT_EQ(lv::ReadProfileString(ours, "Catalog", "Catalog", ""), c.written ? "new" : "old") << c.name;
        EXPECT_EQ(logged.Contains("Catalog not written"), !c.written) << c.name << ": " << logged.Text();
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((dir / "ours.ini.~*").c_str(), &data);
        EXPECT_EQ(find, INVALID_HANDLE_VALUE) << c.name << ": a temp file was left";
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
}

TEST(SettingsFile, LivesInTheRunDirectory) {
    EXPECT_EQ(lv::SettingsPath(), lv::RunDirectory() + "\\Settings.ini");
    DeleteFileA(lv::SettingsPath().c_str());
    lv::WriteSetting("\xD2\xF4\xC1\xBF", "42");
    EXPECT_EQ(lv::ReadSetting("\xD2\xF4\xC1\xBF", "0"), "42");
    EXPECT_EQ(lv::ReadSetting("Catalog"), "");
    DeleteFileA(lv::SettingsPath().c_str());
    EXPECT_EQ(lv::ReadSetting("\xD2\xF4\xC1\xBF", "0"), "0");
}

// "帧率": older files without it, and values outside 1...60 or no number at all.
TEST(SettingsFile, FrameRateIsHeldToOneToSixtyAndDefaultsToThirty) {
    const char* const kFrameRate = "\xD6\xA1\xC2\xCA";
    DeleteFileA(lv::SettingsPath().c_str());
    EXPECT_EQ(lv::ReadFrameRate(), 30) << "no file";
    lv::WriteSetting("\xD2\xF4\xC1\xBF", "42");
    EXPECT_EQ(lv::ReadFrameRate(), 30) << "a file without the key";
    const struct {
        const char* text;
        int rate;
    } cases[] = {{"10", 10}, {"1", 1}, {"60", 60}, {"0", 1}, {"-5", 1}, {"75", 60}, {"99999999999", 60},
                 {"24fps", 24}, {"+15", 15}, {"", 30}, {"abc", 30}, {" 20", 20}, {"-", 30}};
    for (const auto& c : cases) {
        lv::WriteSetting(kFrameRate, c.text);
        EXPECT_EQ(lv::ReadFrameRate(), c.rate) << "\"" << c.text << "\"";
    }
    DeleteFileA(lv::SettingsPath().c_str());
}

}  // namespace
