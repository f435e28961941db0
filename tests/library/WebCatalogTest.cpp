/*
 * Checks how web wallpapers are found and described: subfolders are listed, and each one's
 * project.json, preview and page name are turned into a WebWallpaper. Titles come out in GBK, and
 * the folder name stands in when there is no usable title. Previews are raw file bytes, held to
 * the wallpaper's own folder and to a size limit. The tests write real folders, call the catalog
 * functions and compare the fields. Other tests cover the path helpers, symbolic links, read
 * limits, random input and names or paths the ANSI functions cannot handle.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "library/WebCatalog.h"

namespace {

using Names = std::vector<std::string>;

// Wraps a list of members in braces to make a complete JSON object. Cases that need broken or
// oddly laid out text spell out the whole file instead.
std::string Project(const std::string& body) { return "{\n" + body + "\n}\n"; }

// One wallpaper folder and the fields expected from reading it. The defaults at the end are the
// values for a project that names no page, so only cases with a "file" entry of their own have to
// give them.
struct WallpaperCase {
    const char* name;
    std::vector<lvtest::TreeEntry> files;  // inside the wallpaper folder "w"
    std::string title;
    std::string preview;
    std::string page = "index.html";
    bool pageInside = true;
};

// The two contents differ so that a result shows which file was read. They are not real pictures:
// the catalog hands over bytes without decoding them.
const std::string kPicture = "PICTURE-BYTES";
const std::string kOther = "OTHER-BYTES";

// project.json is read as JSON; only a file that is not valid JSON goes to the markers,
// and an item with no title shows its folder name ("w").
const WallpaperCase kWallpaperCases[] = {
    {"title and preview, spaced as the markers",
     {{"project.json", Project("\"title\" : \"Aurora\",\n\"preview\" : \"shot.png\"")}, {"shot.png", kPicture}},
     "Aurora", kPicture},
    {"no space before the colon, as JSON tools write it",
     {{"project.json", Project("\"title\": \"Aurora\", \"preview\": \"shot.png\"")}, {"shot.png", kPicture}},
     "Aurora", kPicture},
    {"compact, keys in another order, the page named",
     {{"project.json", "{\"file\":\"clock.html\",\"preview\":\"shot.png\",\"type\":\"web\",\"title\":\"Clock\"}"},
      {"shot.png", kPicture}},
     "Clock", kPicture, "clock.html"},
    {"two spaces and tabs", {{"project.json", Project("\"title\"  :\t \"Aurora\", \"preview\"  : \"p.jpg\"")}, {"p.jpg", kPicture}},
     "Aurora", kPicture},
    {"capital T is no title", {{"project.json", Project("\"Title\" : \"Aurora\"")}}, "w", ""},
    {"the top-level values, not nested ones",
     {{"project.json", Project("\"general\" : {\"title\" : \"Inner\", \"preview\" : \"a.jpg\", \"file\" : \"a.html\"},\n"
                               "\"title\" : \"Outer\", \"preview\" : \"b.jpg\"")},
      {"a.jpg", kPicture}, {"b.jpg", kOther}},
     "Outer", kOther},
    {"an escaped quote", {{"project.json", Project("\"title\" : \"A \\\"B\\\"\"")}}, "A \"B\"", ""},
    {"a \\u escape in gbk", {{"project.json", Project("\"title\" : \"Caf\\u00e9\"")}}, "Caf\xA8\xA6", ""},
    {"a \\u escape outside gbk", {{"project.json", Project("\"title\" : \"Rain \\u2602\"")}}, "Rain ?", ""},
    {"characters outside gbk become question marks",
     {{"project.json", Project("\"title\" : \"Rain \xE2\x98\x82\"")}}, "Rain ?", ""},
    {"chinese title in gbk",
     {{"project.json", Project("\"title\":\"\xE6\x98\x9F\xE7\xA9\xBA Starry\"")}}, "\xD0\xC7\xBF\xD5 Starry", ""},
    {"a byte-order mark", {{"project.json", "\xEF\xBB\xBF" + Project("\"title\":\"Bom\",\"preview\":\"p.jpg\"")}, {"p.jpg", kPicture}},
     "Bom", kPicture},
    {"CRLF line ends",
     {{"project.json", "{\r\n\t\"title\": \"Crlf\",\r\n\t\"preview\": \"p.jpg\",\r\n\t\"file\": \"main.html\"\r\n}\r\n"},
      {"p.jpg", kPicture}},
     "Crlf", kPicture, "main.html"},
    {"a broken file falls back to the markers",
     {{"project.json", "{\"title\" : \"Broken\", \"preview\" : \"p.jpg\", \"file\": \"x.html\""}, {"p.jpg", kPicture}},
     "Broken", kPicture},
    {"a broken file without the spaced markers", {{"project.json", "{\"title\":\"Broken\","}}, "w", ""},
    {"a zero byte makes it no JSON and ends the text",
     {{"project.json", std::string("{\"x\":1,\0\"title\" : \"Hidden\"}", 28)}}, "w", ""},
    {"a title that is no text", {{"project.json", Project("\"title\" : 5, \"file\" : [\"a.html\"]")}}, "w", ""},
    {"an empty title", {{"project.json", Project("\"title\" : \"\"")}}, "w", ""},
    {"missing title", {{"project.json", Project("\"preview\" : \"p.jpg\"")}, {"p.jpg", kPicture}}, "w", kPicture},
    {"preview in a sub-folder",
     {{"project.json", Project("\"title\" : \"Sub\", \"preview\" : \"img/p.gif\"")}, {"img\\p.gif", kPicture}},
     "Sub", kPicture},
    {"page in a sub-folder",
     {{"project.json", Project("\"title\" : \"Deep\", \"file\" : \"dist/app.html\"")}}, "Deep", "", "dist/app.html"},
    {"empty preview name shows no picture, even beside a preview.jpg",
     {{"project.json", Project("\"title\" : \"Empty\", \"preview\" : \"\"")}, {"preview.jpg", kPicture}},
     "Empty", ""},
    {"no preview key shows no picture, even beside a preview.jpg",
     {{"project.json", Project("\"title\" : \"NoKey\"")}, {"preview.jpg", kPicture}}, "NoKey", ""},
    {"missing preview file", {{"project.json", Project("\"preview\" : \"gone.jpg\"")}}, "w", ""},
    {"preview name naming a folder", {{"project.json", Project("\"preview\" : \"img\"")}, {"img\\"}}, "w", ""},
    {"no project.json: folder name and preview.jpg", {{"preview.jpg", kPicture}, {"index.html", "<html>"}}, "w", kPicture},
    {"no project.json and no preview.jpg", {{"index.html", "<html>"}}, "w", ""},
    {"project.json that cannot be read takes the project branch",
     {{"project.json\\"}, {"preview.jpg", kPicture}}, "w", ""},
    {"a preview that leaves the folder is refused",
     {{"project.json", Project("\"title\" : \"Up\", \"preview\" : \"../outside.jpg\"")}}, "Up", ""},
    {"a page that leaves the folder is refused",
     {{"project.json", Project("\"title\" : \"Out\", \"file\" : \"../other/index.html\"")}}, "Out", "",
     "../other/index.html", false},
    {"a page on another drive is refused",
     {{"project.json", Project("\"title\" : \"Drive\", \"file\" : \"C:\\\\page.html\"")}}, "Drive", "", "C:\\page.html", false},
    {"a device name is no preview", {{"project.json", Project("\"title\" : \"Dev\", \"preview\" : \"NUL\"")}}, "Dev", ""},
    {"an empty project.json", {{"project.json", ""}, {"preview.jpg", kPicture}}, "w", ""},
};

TEST(ReadWebWallpaper, FolderFixtures) {
    // Two rules meet in the table. A broken file goes to the spaced markers, so its title Broken
    // is found, but its "file" entry is not used and the page stays index.html. And preview.jpg
    // serves only when there is no project.json: an empty or unreadable one still shuts it out.
    for (const WallpaperCase& c : kWallpaperCases) {
        SCOPED_TRACE(c.name);
        lvtest::TempDirectory root;
        // This file really exists beside the wallpaper folder, so the case naming ../outside.jpg
        // gets no bytes because the name is refused, not because nothing is there.
        lvtest::WriteFileBytes(root / "outside.jpg", kOther);
        lvtest::MakeTree(root / "w", c.files);
        const lv::WebWallpaper w = lv::ReadWebWallpaper(root.path(), "w");
        EXPECT_EQ(w.folderName, "w");
        EXPECT_EQ(w.title, c.title);
        EXPECT_EQ(w.previewBytes, c.preview);
        // A page that leaves the folder keeps its name exactly as written; the refusal is carried
        // by pageInside alone. Callers have to look at both fields.
        EXPECT_EQ(w.pageName, c.page);
        EXPECT_EQ(w.pageInside, c.pageInside);
    }
}

TEST(ReadWebWallpaper, ThePagesPathAsCatalogKeepsIt) {
    lv::WebWallpaper w;
    // The two GBK characters of this folder name must pass through unchanged, while the forward
    // slash in the page name becomes a backslash.
    w.folderName = "\xD0\xC7\xBF\xD5";
    w.pageName = "dist/app.html";
    EXPECT_EQ(lv::WebWallpaperPagePath("D:\\Walls\\weidong", w), "D:\\Walls\\weidong\\\xD0\xC7\xBF\xD5\\dist\\app.html");
    w.pageName = "index.html";
    EXPECT_EQ(lv::WebWallpaperPagePath("D:\\Walls\\weidong", w), "D:\\Walls\\weidong\\\xD0\xC7\xBF\xD5\\index.html");
}

// "Catalog" keeps a web wallpaper's page: the folder is the piece after the catalog root
// (the page may lie in a sub-folder), or, under another root, the piece before the name.
TEST(CatalogFolder, ComesFromTheSavedPagePath) {
    // The root contains a space and its last part is weidong, which also occurs in the saved path
    // from another root. That path does not start with this root, so the piece before the file
    // name, sea, is taken.
    const std::string root = "D:\\My Walls\\weidong";
    struct Case { std::string saved; const char* folder; } cases[] = {
        {root + "\\sea\\index.html", "sea"},
        {root + "\\clock\\clock.html", "clock"},
        {root + "\\deep\\src\\app\\page.html", "deep"},
        {root + "\\\xD0\xC7\xBF\xD5 \xB1\xDA\xD6\xBD\\index.html", "\xD0\xC7\xBF\xD5 \xB1\xDA\xD6\xBD"},
        {root + "\\\x95\x5C\\index.html", "\x95\x5C"},  // a trail byte that equals '\'
        {"C:\\old place\\weidong\\sea\\index.html", "sea"},
        {"index.html", ""},
        {root + "\\alone", ""},
        {"", ""},
    };
    // Under the root, deep\src\app\page.html gives deep, the first piece and not the one next to
    // the page. A path with just one piece after the root, such as \alone, names a file without a
    // folder and gives an empty string.
    for (const Case& c : cases) EXPECT_EQ(lv::CatalogFolderOf(root, c.saved), c.folder) << c.saved;
}

TEST(ReadWebWallpaper, PreviewNamesThatStayInsideTheFolder) {
    struct Case { const char* name; bool inside; } cases[] = {
        {"preview.jpg", true}, {"img/p.gif", true}, {"img\\p.gif", true}, {"a..b.png", true},
        {"..", false}, {"../x.jpg", false}, {"..\\x.jpg", false}, {"img/../../x.jpg", false},
        {"\\x.jpg", false}, {"/x.jpg", false}, {"C:\\x.jpg", false}, {"p.jpg:stream", false}, {"", false},
        {"\xD6\xD0\\p.jpg", true},
    };
    // The name is judged as text, with no file on disk. Two dots count as a step up only when they
    // are a whole path piece, so a..b.png passes and img/../../x.jpg does not. A leading slash,
    // any colon in these cases and an empty name are refused too.
    for (const Case& c : cases) EXPECT_EQ(lv::IsPreviewNameInsideFolder(c.name), c.inside) << c.name;
}

// The catalog holds previews to the browser engine's rule: nothing from outside the
// wallpaper's folder, links included; a link that stays inside is followed.
TEST(ReadWebWallpaper, PreviewLinksThatLeadOutOfTheFolderAreNotShown) {
    // The link and target paths are relative to the test's root. A null project means that no
    // project.json is written, so the default preview.jpg is the one looked for.
    struct Case { const char* name; const char* link; const char* target; const char* project; std::string preview; };
    const Case cases[] = {
        {"file link out", "w\\preview.jpg", "outside.jpg", nullptr, ""},
        {"file link inside", "w\\preview.jpg", "w\\real\\pic.jpg", nullptr, kPicture},
        {"folder link out", "w\\img", "elsewhere", "\"preview\" : \"img/p.jpg\"", ""},
        {"folder link inside", "w\\img", "w\\real", "\"preview\" : \"img/pic.jpg\"", kPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lvtest::TempDirectory root;
        // The targets are created before the link, and this also makes the folder w in which the
        // link is placed.
        lvtest::MakeTree(root.path(), {{"outside.jpg", kOther}, {"elsewhere\\p.jpg", kOther},
                                       {"w\\real\\pic.jpg", kPicture}, {"w\\index.html", "<html>"}});
        if (c.project) lvtest::WriteFileBytes(root / "w\\project.json", Project(c.project));
        ASSERT_TRUE(lvtest::MakeSymbolicLink(root / c.link, root / c.target));
        // Without this check a dangling link would give an empty preview too, and the cases that
        // lead outside would pass for the wrong reason.
        ASSERT_TRUE(lvtest::FileExists(root / c.link)) << "the link leads somewhere";
        EXPECT_EQ(lv::ReadWebWallpaper(root.path(), "w").previewBytes, c.preview);
    }
}

TEST(ReadWebWallpaper, ReadsOnlyTheFirstMebibyteOfProjectJson) {
    lvtest::TempDirectory root;
    // 50 MiB of spaces is legal JSON padding, so both padded files would be valid if read whole;
    // only the read limit changes their outcome.
    const std::string pad(50u << 20, ' ');
    // In top the values come before the padding but the closing brace comes after it, so the cut
    // text is read by the markers. In edge the marker is 11 characters long and starts 12 bytes
    // before the limit: just the C of Cut is left inside, without its end quote.
    lvtest::MakeTree(root.path(), {
        {"top\\project.json", Project("\"title\" : \"Top\", \"preview\" : \"p.jpg\"" + pad)},
        {"top\\p.jpg", kPicture},
        {"late\\project.json", Project(pad + "\"title\" : \"Late\"")},
        {"edge\\project.json", std::string(lv::kProjectReadLimit - 12, ' ') + "\"title\" : \"Cut\""},
    });
    lv::WebWallpaper top = lv::ReadWebWallpaper(root.path(), "top");
    EXPECT_EQ(top.title, "Top");
    EXPECT_EQ(top.previewBytes, kPicture);
    // Cut, so no JSON; the markers are not found: the folder's name.
    EXPECT_EQ(lv::ReadWebWallpaper(root.path(), "late").title, "late");
    // The marker ends inside the first MiB, its value's end quote lies beyond it.
    EXPECT_EQ(lv::ReadWebWallpaper(root.path(), "edge").title, "edge");
}

TEST(ReadWebWallpaper, PreviewLargerThanItsLimitIsNotRead) {
    lvtest::TempDirectory root;
    // The two sizes straddle the limit by one byte. Exactly the limit is read in full, while one
    // byte more gives an empty preview and not a shortened one.
    lvtest::MakeTree(root.path(), {{"big\\preview.jpg", std::string(lv::kPreviewReadLimit + 1, 'x')},
                                   {"fits\\preview.jpg", std::string(lv::kPreviewReadLimit, 'x')}});
    EXPECT_EQ(lv::ReadWebWallpaper(root.path(), "big").previewBytes.size(), 0u);
    EXPECT_EQ(lv::ReadWebWallpaper(root.path(), "fits").previewBytes.size(), lv::kPreviewReadLimit);
}

TEST(ReadWebWallpaper, RandomBytesAsProjectJsonAndPreview) {
    lvtest::TempDirectory root;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const std::string folder = "r" + std::to_string(seed);
        // The seed fixes the bytes, so a failure can be repeated with the same folder number.
        lvtest::MakeTree(root / folder, {{"project.json", lvtest::RandomBytes(64 << 10, seed)}});
        lv::WebWallpaper w = lv::ReadWebWallpaper(root.path(), folder);
        // What title the random bytes lead to is not predicted. The checks hold to what must be
        // true of any input: no zero byte in the title, and the folder name kept.
        EXPECT_EQ(w.title.find('\0'), std::string::npos);
        EXPECT_EQ(w.folderName, folder);
    }
    const std::string junk = lvtest::RandomBytes(200 << 10, 99);
    lvtest::MakeTree(root / "junkpreview", {{"preview.jpg", junk}});
    // A preview's content is not examined here: bytes that are no picture come back just as they
    // lie in the file.
    EXPECT_EQ(lv::ReadWebWallpaper(root.path(), "junkpreview").previewBytes, junk);
}

TEST(ListSubfolders, KeepsFoldersInListingOrderAndSkipsDotNamesAndFiles) {
    lvtest::TempDirectory root;
    lvtest::MakeTree(root.path(), {
        {"b-wall\\"}, {"a-wall\\"}, {".cache\\"}, {".hidden-wall\\"}, {"has.dot\\"},
        {"\xD0\xC7\xBF\xD5 \xB1\xDA\xD6\xBD\\"},  // 星空 壁纸
        {"hidden\\", "", FILE_ATTRIBUTE_HIDDEN}, {"system\\", "", FILE_ATTRIBUTE_SYSTEM},
        {"plain.txt"}, {"noext"}, {"index.html"}, {"a-wall\\inner\\"},
    });
    Names raw;  // the file system's own order of the folders we expect
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((root / "*.*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        // The test on the first character drops the . and .. entries as well as .cache and
        // .hidden-wall, but keeps has.dot. Hidden and system folders stay in, as their attributes
        // are not looked at.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && entry.cFileName[0] != '.') raw.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    // The sorted copy is checked against fixed names, which proves that raw holds the right
    // folders. The unsorted one then serves as the expected order. The Chinese name sorts last
    // because std::string compares bytes as unsigned values.
    Names sorted = raw;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Names{"a-wall", "b-wall", "has.dot", "hidden", "system", "\xD0\xC7\xBF\xD5 \xB1\xDA\xD6\xBD"}));

    EXPECT_EQ(lv::ListSubfolders(root.path()), raw);
    // A root that already ends in a backslash must give the same list as one without.
    EXPECT_EQ(lv::ListSubfolders(root.path() + "\\"), raw);
}

TEST(ListSubfolders, MissingFolderAndTrailByteBackslash) {
    lvtest::TempDirectory root;
    EXPECT_TRUE(lv::ListSubfolders(root / "missing").empty());
    lvtest::WriteFileBytes(root / "file", "x");
    EXPECT_TRUE(lv::ListSubfolders(root / "file").empty());
    // 0x95 0x5C is one character whose second byte equals '\': the path does not end in '\'.
    const std::string trail = root / "\x95\x5C";
    // Were the 0x5C taken for a separator, no backslash would be added before the search pattern,
    // and the search would look beside this folder instead of inside it.
    lvtest::MakeTree(trail, {{"inside\\"}});
    EXPECT_EQ(lv::ListSubfolders(trail), (Names{"inside"}));
}

TEST(ListSubfolders, NamesOutsideGbkAndPathsPastMaxPath) {
    lvtest::WideTempDirectory root;
    // The wide helper is needed because the ANSI functions cannot spell the umbrella character.
    ASSERT_TRUE(lvtest::MakeWideEntry(root.path(), L"rain\u2602\\"));
    ASSERT_TRUE(lvtest::MakeWideEntry(root.path(), L"rain\u2602\\project.json", Project("\"title\" : \"Umbrella\"")));
    // A 230-character name is short enough for a single folder and can be listed from the root,
    // yet the paths of the files inside it run past MAX_PATH.
    const std::string longName(230, 'L');
    lvtest::MakeTree(root.path(), {{longName + "\\project.json", Project("\"title\" : \"Long\"")},
                                   {longName + "\\preview.jpg", kPicture}});
    const Names names = lv::ListSubfolders(root.path());
    ASSERT_EQ(names.size(), 2u);
    // Membership is tested instead of the whole list because the listing follows the file system's
    // order. The umbrella folder comes back as rain?, with the replacement character in its name.
    EXPECT_NE(std::find(names.begin(), names.end(), "rain?"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), longName), names.end());

    // The ANSI name cannot reach the folder: it shows as listed, with no picture.
    lv::WebWallpaper rain = lv::ReadWebWallpaper(root.path(), "rain?");
    // The project.json in this folder does hold the title Umbrella, so a result of rain? shows
    // that it was not reached.
    EXPECT_EQ(rain.title, "rain?");
    EXPECT_EQ(rain.previewBytes, "");
    // project.json and preview.jpg lie past MAX_PATH, where the ANSI functions cannot
    // reach: the folder shows by its name, with no picture, as "rain?" does.
    EXPECT_GT((root / longName + "\\project.json").size(), size_t{MAX_PATH});
    lv::WebWallpaper longOne = lv::ReadWebWallpaper(root.path(), longName);
    // The title Long inside project.json must not appear here, and the preview.jpg beside it must
    // stay unread as well.
    EXPECT_EQ(longOne.title, longName);
    EXPECT_EQ(longOne.previewBytes, "");
}

}  // namespace
