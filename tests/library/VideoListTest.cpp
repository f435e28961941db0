/*
 * Checks which files in a run directory's dongtai folder are listed as videos, and in what order.
 * The listing goes pattern by pattern through a fixed table and keeps the file system's order
 * inside a pattern, so one file can appear twice when its short name matches another pattern. The
 * tests build temporary folders and compare the result as an ordered list, duplicates included.
 * Later tests cover missing folders, names outside the code page and paths beyond MAX_PATH.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "base/Text.h"
#include "library/VideoList.h"

namespace {

using Names = std::vector<std::string>;

TEST(VideoPatterns, AreTheEightyFiveInTableOrder) {
    const Names patterns = lv::VideoPatterns();
    ASSERT_EQ(patterns.size(), 85u);
    EXPECT_EQ(patterns.front(), "*.3g2");
    EXPECT_EQ(patterns.back(), "*.xvid");
    // Gives a pattern's index in the table, or 85 when it is absent; an absent pattern on the left
    // of a comparison below therefore fails it.
    auto at = [&](const char* p) { return std::find(patterns.begin(), patterns.end(), p) - patterns.begin(); };
    // The order is part of the contract because it decides the order of the listed files: an .avi
    // file comes before an .mp4 file whatever their names are.
    EXPECT_LT(at("*.mp2v"), at("*.mp2"));
    EXPECT_LT(at("*.wma"), at("*.wm"));
    EXPECT_LT(at("*.avi"), at("*.mkv"));
    EXPECT_LT(at("*.mkv"), at("*.mp4"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    for (const std::string& p : patterns) EXPECT_EQ(p.rfind("*.", 0), 0u) << p;
}

// What start-up takes for a video file when it restores a saved path.
TEST(VideoPatterns, TellAVideoFileNameByItsExtensionInAnyCase) {
    const struct { const char* name; bool video; } cases[] = {
        {"cells.avi", true},  {"CELLS.AVI", true},    {"\xBA\xA3\xC0\xCB Waves.mp4", true}, {"a.Webm", true},
        {"x.mp2v", true},     {"index.html", false},  {"mp4", false},                     {".mp4", false},
        {"a.mp4x", false},    {"", false},            {"clip.mp4.txt", false},
    };
    // Only the last extension counts, so clip.mp4.txt is no video, and it must match in full, so
    // a.mp4x is none either. A name needs something before the dot: .mp4 alone is refused.
    for (const auto& c : cases) EXPECT_EQ(lv::IsVideoFileName(c.name), c.video) << c.name;
}

// One folder's content and the exact listing expected from it. An entry holds a path and
// optionally content and attributes; a path ending in a backslash makes a folder. The order and
// the repeats in the expected names are both significant.
struct FolderCase {
    const char* name;
    std::vector<lvtest::TreeEntry> dongtai;
    Names expected;
};

// Doubles from 8.3 names are what Wine's own short-name matching reports: each of these
// long extensions also has a three-letter short extension that another pattern takes.
const FolderCase kFolderCases[] = {
    {"pattern order, not name order", {{"b.mp4"}, {"a.avi"}, {"c.mkv"}}, {"a.avi", "c.mkv", "b.mp4"}},
    {"matching ignores case", {{"A.MP4"}, {"b.MkV"}, {"c.AvI"}}, {"c.AvI", "b.MkV", "A.MP4"}},
    {"folders are not listed, nor files inside them",
     {{"clips.mp4\\"}, {"clips.mp4\\inner.mp4"}, {"sub\\deep.avi"}, {"x.mp4"}},
     {"x.mp4"}},
    {"other types of the table are listed too",
     {{"song.mp3"}, {"pic.tga"}, {"page.asp"}, {"x.dat"}, {"readme.txt"}, {"noext"}, {"x.mp4.bak"}, {"a.wm"}, {"b.wma"}},
     {"page.asp", "x.dat", "song.mp3", "pic.tga", "b.wma", "a.wm"}},
    {"hidden and system files are kept",
     {{"h.mp4", "", FILE_ATTRIBUTE_HIDDEN}, {"s.avi", "", FILE_ATTRIBUTE_SYSTEM}, {"r.mkv", "", FILE_ATTRIBUTE_READONLY}},
     {"s.avi", "r.mkv", "h.mp4"}},
    {"m2ts also under its short extension m2t", {{"clip.m2ts"}}, {"clip.m2ts", "clip.m2ts"}},
    {"3gpp and 3gp2 also under 3gp", {{"a.3gpp"}, {"b.3gp2"}}, {"a.3gpp", "b.3gp2", "b.3gp2", "a.3gpp"}},
    {"mp2v also under mp2, after it", {{"v.mp2v"}}, {"v.mp2v", "v.mp2v"}},
    {"movie also under mov", {{"m.movie"}}, {"m.movie", "m.movie"}},
    {"smil also under smi", {{"s.smil"}}, {"s.smil", "s.smil"}},
    {"aifc and aiff also under aif", {{"c.aifc"}, {"f.aiff"}}, {"c.aifc", "f.aiff", "c.aifc", "f.aiff"}},
    {"chinese names as the ansi listing gives them", {{"\xD6\xD0\xCE\xC4 \xB1\xDA\xD6\xBD.mp4"}},
     {"\xD6\xD0\xCE\xC4 \xB1\xDA\xD6\xBD.mp4"}},
    {"a long name whose path passes MAX_PATH", {{std::string(240, 'n') + ".mp4"}}, {std::string(240, 'n') + ".mp4"}},
    {"empty folder", {}, {}},
};

TEST(ListVideoFiles, FolderFixtures) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps files of one case out of the next one's listing.
        lvtest::WideTempDirectory run;
        // The folder is made even when the entry list is empty, so the last case tests an existing
        // empty folder and not a missing one.
        lvtest::MakeTree(run / "dongtai", c.dongtai);
        EXPECT_EQ(lv::ListVideoFiles(run.path()), c.expected);
    }
}

// The expected order is taken from the file system itself, since it need not be alphabetical or
// the order of creation.
TEST(ListVideoFiles, InsideOnePatternTheFileSystemOrderHolds) {
    lvtest::TempDirectory run;
    lvtest::MakeTree(run / "dongtai", {{"z.mp4"}, {"m.mp4"}, {"a.mp4"}, {"k.avi"}});
    Names raw;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((run / "dongtai\\*.mp4").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileA has already delivered the first match, so it must be stored before the next
    // one is asked for.
    do raw.push_back(entry.cFileName); while (FindNextFileA(find, &entry));
    FindClose(find);
    // The raw search covered *.mp4 alone. The .avi file goes in front because its pattern stands
    // earlier in the table, though it was created last.
    raw.insert(raw.begin(), "k.avi");
    EXPECT_EQ(lv::ListVideoFiles(run.path()), raw);
}

TEST(ListVideoFiles, NoFolderGivesNothing) {
    // Here the run directory exists but has no dongtai folder; the next check uses a run directory
    // that does not exist at all.
    lvtest::TempDirectory run;
    EXPECT_TRUE(lv::ListVideoFiles(run.path()).empty());
    EXPECT_TRUE(lv::ListVideoFiles(run / "missing").empty());
    // dongtai as a plain file is no folder either.
    lvtest::WriteFileBytes(run / "dongtai", "x");
    EXPECT_TRUE(lv::ListVideoFiles(run.path()).empty());
}

TEST(ListVideoFiles, SecondListingShowsTheNewContent) {
    lvtest::TempDirectory run;
    lvtest::MakeTree(run / "dongtai", {{"one.mp4"}, {"two.avi"}});
    EXPECT_EQ(lv::ListVideoFiles(run.path()), (Names{"two.avi", "one.mp4"}));
    DeleteFileA((run / "dongtai\\two.avi").c_str());
    lvtest::WriteFileBytes(run / "dongtai\\three.mkv", "");
    // The deleted file must vanish and the new one appear, so a listing kept from the first call
    // would fail. The new .mkv comes first because its pattern precedes *.mp4.
    EXPECT_EQ(lv::ListVideoFiles(run.path()), (Names{"three.mkv", "one.mp4"}));
}

// A name the code page cannot hold is listed by the name the ANSI functions reach the
// file with (its short name), so that the panel and the video engine can open it.
TEST(ListVideoFiles, NamesOutsideGbkAreListedByANameThatOpensTheFile) {
    lvtest::WideTempDirectory run;
    lvtest::MakeTree(run / "dongtai", {});
    // The wide form of the path is needed because these names can be created exactly only through
    // the wide functions.
    const std::wstring folder = lv::AnsiToWide(run / "dongtai");
    const wchar_t* const names[] = {L"rain\u2602.mp4", L"wave \U0001F30A.mp4", L"\uD55C\uAD6D\uC5B4.avi"};
    for (const wchar_t* name : names) {
        HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // Each file holds its own name in UTF-8. Whatever name the listing gives, the bytes read
        // through it show which file was really opened.
        const std::string content = lv::WideToUtf8(name);
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    const Names listed = lv::ListVideoFiles(run.path());
    ASSERT_EQ(listed.size(), 3u);
    std::vector<std::string> opened;
    for (const std::string& name : listed) {
        // A question mark is a wildcard in Windows file names, so a name containing one could not
        // open its file.
        EXPECT_EQ(name.find('?'), std::string::npos) << name;
        opened.push_back(lvtest::ReadFileBytes(run / "dongtai" + "\\" + name));
    }
    // The listed names may be short names in any order, so both sides are sorted and compared as
    // sets of contents.
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected;
    for (const wchar_t* name : names) expected.push_back(lv::WideToUtf8(name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected) << "a listed name does not open its file through the ANSI functions";
}

TEST(ListVideoFiles, RunDirectoryLongerThanMaxPath) {
    lvtest::WideTempDirectory temp;
    const std::string deep = lvtest::MakeDeepFolder(temp.path(), MAX_PATH + 20);
    lvtest::MakeTree(deep, {{"dongtai\\x.mp4"}, {"dongtai\\y.avi"}});
    // Either the ANSI functions reach the folder and list it, or they list nothing.
    const bool reachable = lvtest::FileExists(deep + "\\dongtai\\x.mp4");
    // The listing must agree with what the ANSI functions can reach: both files in pattern order,
    // or nothing. The check after it then states that here the folder is out of reach.
    EXPECT_EQ(lv::ListVideoFiles(deep), (reachable ? Names{"y.avi", "x.mp4"} : Names{}));
    EXPECT_FALSE(reachable) << "the ANSI functions reach past MAX_PATH here";
}

}  // namespace
