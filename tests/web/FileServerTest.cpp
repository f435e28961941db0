// The bridge's file server: address parsing and the answers it gives, on real files.
#include <gtest/gtest.h>

#include <string>

#include "Base64.h"
#include "FileServer.h"
#include "TestSupport.h"
#include "base/FileBytes.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace {

using namespace lvb;

// The sizes a page is promised, written out rather than taken from the server's own
// constants: one answer carries at most 4 MiB, a file asked for whole comes whole up to
// 64 MiB.
constexpr uint64_t kPiece = 4194304;
// Sixteen pieces of 4194304 bytes. The tests ask for a file of exactly this size and for one a
// byte longer.
constexpr uint64_t kWholeLimit = 67108864;

// Gives the file its length without writing a byte, so tests can have files of hundreds of
// megabytes quickly. The check on the tail of big.bin relies on the unwritten bytes reading as
// zeros.
bool MakeSparseFile(const std::string& path, uint64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends at the current position, so it may run only once the pointer
    // has moved; the handle is closed whichever of the two fails.
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return sized;
}

// An escape counts only when two hex digits follow the percent sign. In "%%41" the first sign is
// followed by "%4", so it stays as a plain character, and the "%41" after it becomes "A", which
// gives "%A". The result is not decoded a second time.
TEST(FileServerParsing, PercentDecodingLeavesMalformedEscapesAsWritten) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"plain", "plain"},     {"a%20b", "a b"},   {"%2e%2E", ".."},      {"%41%42", "AB"},
        {"%zz", "%zz"},         {"%4", "%4"},       {"100%", "100%"},      {"%%41", "%A"},
        {"%E6%B5%B7", "\xe6\xb5\xb7"},              {"%2f%5C", "/\\"},     {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(PercentDecode(c.text), c.decoded) << c.text;
}

// Encoding works on bytes, with upper-case hex digits, so one character of three UTF-8 bytes
// becomes three escapes. Slashes stay, which lets a path of several segments be passed in one
// call.
TEST(FileServerParsing, PathEncodingKeepsOnlyUnreservedCharactersAndSlashes) {
    EXPECT_EQ(PercentEncodePath("a/b-c_d.e~f"), "a/b-c_d.e~f");
    EXPECT_EQ(PercentEncodePath("x y#?%"), "x%20y%23%3F%25");
    EXPECT_EQ(PercentEncodePath("\xe6\xb5\xb7"), "%E6%B5%B7");
}

// Both ends of a range are inclusive, and an accepted range is cut to one piece. For
// "bytes=1000000000-" of 1500000000 bytes the last byte is 1000000000 + 4194304 - 1 = 1004194303.
// A suffix counts from the end first and is cut afterwards: the last 100000000 of 1073741824 bytes
// start at 973741824 and stop at 977936127. A suffix longer than the file means the whole file,
// while a start at or past the end is refused.
TEST(FileServerParsing, RangesOfOneSpanAreReadAndOthersRefused) {
    const uint64_t kTotal = 1000;
    const struct {
        const char* header;
        uint64_t total;
        bool ok;
        uint64_t first, last;
    } cases[] = {
        {"bytes=0-99", kTotal, true, 0, 99},
        {"bytes=900-", kTotal, true, 900, 999},
        {"bytes=-100", kTotal, true, 900, 999},
        {"bytes=-5000", kTotal, true, 0, 999},
        {"bytes=10-5000", kTotal, true, 10, 999},
        {"bytes=999-999", kTotal, true, 999, 999},
        {"bytes=0-", 100ull << 20, true, 0, 4194303},
        {"bytes=0-999999999", 1ull << 30, true, 0, 4194303},
        {"bytes=0-4194303", 1ull << 30, true, 0, 4194303},
        {"bytes=0-4194304", 1ull << 30, true, 0, 4194303},
        {"bytes=1000000000-", 1500000000ull, true, 1000000000, 1004194303},
        {"bytes=-100000000", 1ull << 30, true, 973741824, 977936127},
        {"bytes=1000-", kTotal, false, 0, 0},
        {"bytes=5-4", kTotal, false, 0, 0},
        {"bytes=-0", kTotal, false, 0, 0},
        {"bytes=0-1,5-6", kTotal, false, 0, 0},
        {"bytes=0-9", 0, false, 0, 0},
        {"items=0-9", kTotal, false, 0, 0},
        {"bytes=", kTotal, false, 0, 0},
        {"", kTotal, false, 0, 0},
    };
    for (auto& c : cases) {
        uint64_t first = 0, last = 0;
        bool ok = ParseRange(c.header, c.total, first, last);
        EXPECT_EQ(ok, c.ok) << c.header;
        // The bounds are compared only for accepted ranges; the zeros in the refused rows are
        // fillers and promise nothing about what ParseRange leaves in its outputs.
        if (ok && c.ok) {
            EXPECT_EQ(first, c.first) << c.header;
            EXPECT_EQ(last, c.last) << c.header;
        }
    }
}

// The checks must apply to the decoded path, since "%2e%2e" and "..%2f" are refused just like a
// plain "..". Names ending in a dot or a space are refused because Windows drops those characters
// and would open another name. Device names are refused in any case, with an extension and as a
// middle segment, but "console.js" and "com10" only begin like one and pass.
TEST(FileServerParsing, PathsMapIntoTheFolderOrNowhere) {
    const std::wstring root = L"C:\\walls\\Sea";
    const struct {
        const char* path;
        const wchar_t* file;  // "" = refused
    } cases[] = {
        {"/", L"C:\\walls\\Sea\\index.html"},
        {"", L"C:\\walls\\Sea\\index.html"},
        {"/page.html", L"C:\\walls\\Sea\\page.html"},
        {"/a//b/c.js", L"C:\\walls\\Sea\\a\\b\\c.js"},
        {"/%E6%B5%B7%20x.png", L"C:\\walls\\Sea\\\x6d77 x.png"},
        {"/..", L""},
        {"/a/../b", L""},
        {"/%2e%2e/secret.txt", L""},
        {"/..%2fsecret.txt", L""},
        {"/..%5csecret.txt", L""},
        {"/a%2f..%2f..%2fsecret.txt", L""},
        {"/Z:%5cetc%5chostname", L""},
        {"/file.txt:stream", L""},
        {"/name.", L""},
        {"/name%20", L""},
        {"/a%00b", L""},
        {"/a%3Fb", L""},
        {"/a*b", L""},
        {"/a%22b", L""},
        {"/%3Cx%3E", L""},
        {"/a|b", L""},
        {"/CON", L""},
        {"/nul.txt", L""},
        {"/Com1.js", L""},
        {"/lpt9", L""},
        {"/aux .html", L""},
        {"/conin$", L""},
        {"/a/prn/b.js", L""},
        {"/console.js", L"C:\\walls\\Sea\\console.js"},
        {"/com10", L"C:\\walls\\Sea\\com10"},
    };
    // The root is a made-up folder that the test does not create, so the expected results depend
    // on the text of the path alone. Where links lead is a separate matter, tested on real files
    // further down.
    for (auto& c : cases) EXPECT_EQ(FileForPath(root, c.path), c.file) << c.path;
}

TEST(FileServerParsing, ContentTypesFollowTheExtensionInAnyCase) {
    const struct {
        const wchar_t* name;
        const char* type;
    } cases[] = {
        {L"index.html", "text/html; charset=utf-8"}, {L"INDEX.HTM", "text/html; charset=utf-8"},
        {L"a.js", "text/javascript"},                {L"a.css", "text/css"},
        {L"p.JPG", "image/jpeg"},                    {L"v.mp4", "video/mp4"},
        {L"v.webm", "video/webm"},                   {L"w.wasm", "application/wasm"},
        {L"noextension", "application/octet-stream"}, {L"a.unknown", "application/octet-stream"},
    };
    // Both sides are C strings, so the text has to be compared and not the pointers.
    for (auto& c : cases) EXPECT_STREQ(ContentType(c.name), c.type);
}

// The host is derived from the folder, not from the page: two pages of one folder share a host,
// and another folder gets a different one. Pages that share a host share an origin in the browser,
// so this decides which pages can see each other's stored data.
TEST(FileServerParsing, FileAddressesGetOneHostPerFolder) {
    std::string url;
    Site site = SiteForFileUrl("file:///C:/My%20Walls/weidong/%E6%B5%B7/index.html", url);
    EXPECT_EQ(site.root, L"C:\\My Walls\\weidong\\\x6d77");
    // Only the length, the leading "w" and the ending are fixed here; the eight characters after
    // the "w" depend on the folder. The size is asserted first because the later comparisons build
    // on this host.
    ASSERT_EQ(site.host.size(), std::string("w01234567.lumivane.invalid").size()) << site.host;
    EXPECT_EQ(site.host.rfind("w", 0), 0u);
    EXPECT_EQ(url, "https://" + site.host + "/index.html");

    std::string other;
    // Upper and lower case must not split one folder into two hosts. The query and the fragment
    // play no part in choosing the folder but stay on the page's new address.
    EXPECT_EQ(SiteForFileUrl("file:///c:/my%20walls/WEIDONG/%E6%B5%B7/second.html?x=1#top", other).host, site.host)
        << "the folder's spelling in another case is the same folder";
    EXPECT_EQ(other, "https://" + site.host + "/second.html?x=1#top");
    EXPECT_EQ(SiteForFileUrl("file://localhost/C:/My%20Walls/weidong/%E6%B5%B7/index.html", other).root, site.root);
    EXPECT_NE(SiteForFileUrl("file:///C:/My%20Walls/weidong/Other/index.html", other).host, site.host);

    // A Unix path has no drive letter, so it is placed on Z:, where Wine by default shows the Unix
    // root. The folder is decoded for file access, while the page name in the address keeps its
    // escapes.
    Site unix = SiteForFileUrl("file:///tmp/walls/page%20one.html", other);
    EXPECT_EQ(unix.root, L"Z:\\tmp\\walls");
    EXPECT_EQ(other, "https://" + unix.host + "/page%20one.html");
}

// A wallpaper whose page lies in a sub-folder: an empty segment says where its own
// folder ends, and the page keeps its place inside it, escaped as given.
TEST(SiteForFileUrl, AnEmptySegmentEndsTheWallpapersFolder) {
    // The address with no empty segment is the reference: its folder is simply the one that holds
    // the page. Every row below must arrive at the same root and host, however deep its page lies.
    std::string index;
    const Site whole = SiteForFileUrl("file:///C:/My%20Walls/weidong/%E6%B5%B7/index.html", index);
    struct Case { const char* url; const char* page; } cases[] = {
        {"file:///C:/My%20Walls/weidong/%E6%B5%B7//clock.html", "/clock.html"},
        {"file:///C:/My%20Walls/weidong/%E6%B5%B7//src/app/page%20two.html", "/src/app/page%20two.html"},
        {"file:///C:/My%20Walls/weidong/%E6%B5%B7//%E9%A1%B5.html?x=1", "/%E9%A1%B5.html?x=1"},
        {"file:///C:/My%20Walls/weidong/%E6%B5%B7//%2E%2E%2Fother%2Findex%2Ehtml", "/%2E%2E%2Fother%2Findex%2Ehtml"},
        {"file:///C:/My%20Walls/weidong/%E6%B5%B7//", "/"},
    };
    // With a single slash, "src/app/page%20two.html" would make "app" the root, and the page could
    // not reach files above it. The row with "%2E%2E%2F" shows that escaped dots after the empty
    // segment are passed on untouched and move neither root nor host. An empty page name gives
    // "/".
    for (auto& c : cases) {
        std::string url;
        const Site site = SiteForFileUrl(c.url, url);
        EXPECT_EQ(site.root, whole.root) << c.url;
        EXPECT_EQ(site.host, whole.host) << c.url;
        EXPECT_EQ(url, "https://" + whole.host + c.page) << c.url;
    }
}

// Each test gets a new fixture object and runs SetUp again, so files that one test adds to the
// site do not have to be expected by the others.
class FileServerAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        lvtest::MakeDirectories(temp_ / "site");
        ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\index.html", "<p>hello</p>"));
        ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\data.bin", std::string("0123456789")));
        // Lies beside the served folder, one level up, so "../secret.txt" names a file that really
        // exists. A refusal in the tests below is therefore not just a file that could not be
        // found.
        ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "secret.txt", "TOP-SECRET"));
        std::string url;
        // The site is made from a file address, as for a real page, so root and host belong
        // together. Serve gets full addresses, and one with a different host or scheme is answered
        // as missing.
        site_ = SiteForFileUrl("file:///" + Slashes(temp_ / "site") + "/index.html", url);
        base_ = "https://" + site_.host;
    }
    static std::string Slashes(std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    // Compares names exactly and returns the first match. A header that is absent and one with an
    // empty value both give an empty string.
    static std::string Header(const Answer& answer, const std::string& name) {
        for (auto& [n, v] : answer.headers)
            if (n == name) return v;
        return {};
    }

    lvtest::TempDirectory temp_;
    Site site_;
    std::string base_;
};

TEST_F(FileServerAnswers, FilesOfTheFolderAreServedWholeOrInRanges) {
    Answer page = Serve(site_, base_ + "/", "");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<p>hello</p>");
    EXPECT_EQ(Header(page, "Content-Type"), "text/html; charset=utf-8");

    // The query is ignored when the file is looked up. Bytes 2 to 5 are inclusive, so four bytes
    // come back, and Content-Range gives the full size of 10 after the slash.
    Answer range = Serve(site_, base_ + "/data.bin?v=2", "bytes=2-5");
    EXPECT_EQ(range.status, 206);
    EXPECT_EQ(range.body, "2345");
    EXPECT_EQ(Header(range, "Content-Range"), "bytes 2-5/10");
    EXPECT_EQ(Header(range, "Accept-Ranges"), "bytes");

    Answer suffix = Serve(site_, base_ + "/data.bin", "bytes=-3");
    EXPECT_EQ(suffix.body, "789");
    // Takes the headers as a JSON object. A value that is no string, or headers that are no
    // object, count as no range at all, and Serve then answers with the whole file.
    EXPECT_EQ(RangeHeader(Json{{"range", "bytes=-3"}}), "bytes=-3") << "header names are not case-sensitive";
    EXPECT_EQ(RangeHeader(Json{{"Range", 5}}), "");
    EXPECT_EQ(RangeHeader(Json::array()), "");
}

TEST_F(FileServerAnswers, AMissingFileGetsTheNotFoundPage) {
    Answer missing = Serve(site_, base_ + "/nothing.js", "");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("Not found"), std::string::npos);
}

TEST_F(FileServerAnswers, LargeFilesAreServedInBoundedPieces) {
    // Sparse: the file system holds almost nothing of it.
    const uint64_t size = 314572800;  // 300 MiB
    // This is 75 pieces and well over the limit for whole files, so the one file serves both for
    // cutting ranges and for the refusal further down.
    ASSERT_TRUE(MakeSparseFile(temp_ / "site\\big.bin", size));
    const struct {
        const char* range;
        const char* contentRange;
    } cases[] = {{"bytes=0-", "bytes 0-4194303/314572800"},
                 {"bytes=0-314572799", "bytes 0-4194303/314572800"},
                 {"bytes=200000000-", "bytes 200000000-204194303/314572800"}};
    // Content-Range has to name the bytes really sent, not those asked for, because the page works
    // out from it where to continue: 200000000 + 4194304 - 1 = 204194303.
    for (auto& c : cases) {
        Answer answer = Serve(site_, base_ + "/big.bin", c.range);
        EXPECT_EQ(answer.status, 206) << c.range;
        EXPECT_EQ(answer.body.size(), kPiece) << c.range;
        EXPECT_EQ(Header(answer, "Content-Range"), c.contentRange) << c.range;
    }
    Answer tail = Serve(site_, base_ + "/big.bin", "bytes=-10");
    EXPECT_EQ(tail.body, std::string(10, '\0'));

    ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\limit.bin", std::string(kPiece, 'x')));
    Answer whole = Serve(site_, base_ + "/limit.bin", "");
    EXPECT_EQ(whole.status, 200) << "a file of one piece's size is served whole";
    EXPECT_EQ(whole.body.size(), kPiece);

    // Asked for whole, a file too large for one piece comes whole, read as it is sent;
    // one too large to send whole is refused, and ranges of it are served as before.
    std::string content(kPiece + 5, '\0');
    // The multiplication alone repeats every 256 bytes; the division shifts the pattern every 4099
    // bytes, so a piece read twice or from the wrong place does not easily match.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4099);
    ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\script.js", content));
    Answer script = Serve(site_, base_ + "/script.js", "");
    EXPECT_EQ(script.status, 200);
    // Above one piece the answer carries an open file and its length in place of a body. Code that
    // sends an answer has to look at the file as well, or it would send an empty page with status
    // 200.
    EXPECT_TRUE(script.body.empty());
    ASSERT_TRUE(script.file);
    EXPECT_EQ(script.fileLength, content.size());
    EXPECT_EQ(Header(script, "Content-Type"), "text/javascript");
    std::string text = "head:";
    // The encoded text is appended, so what the string already held stays in front. One piece of
    // 4194304 bytes leaves a remainder of 1 when divided by 3; encoding such pieces separately
    // would put padding in the middle, and comparing with a single encoding of the content shows
    // that.
    ASSERT_TRUE(ReadBodyAsBase64(script, text, [] { return true; }));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of about 5.6
    // million characters.
    EXPECT_TRUE(text == "head:" + Base64Encode(content)) << "the body read in pieces differs from the file";
    std::string stopped;
    // The callback is asked whether to go on; when it says no, the read ends and reports failure,
    // and the text must not be used as a body.
    EXPECT_FALSE(ReadBodyAsBase64(script, stopped, [] { return false; }));

    Answer tooLarge = Serve(site_, base_ + "/big.bin", "");
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_FALSE(tooLarge.file);

    // The bound for whole files, and one byte over it.
    ASSERT_TRUE(MakeSparseFile(temp_ / "site\\at-limit.bin", kWholeLimit));
    ASSERT_TRUE(MakeSparseFile(temp_ / "site\\over-limit.bin", kWholeLimit + 1));
    Answer atLimit = Serve(site_, base_ + "/at-limit.bin", "");
    EXPECT_EQ(atLimit.status, 200);
    EXPECT_TRUE(atLimit.file);
    EXPECT_EQ(atLimit.fileLength, kWholeLimit);
    EXPECT_EQ(Serve(site_, base_ + "/over-limit.bin", "").status, 413);
}

// Status, body and headers must all equal those of a missing file, so a page cannot learn from the
// answer whether something exists outside its folder. The list therefore pairs a file that exists
// outside with one that does not.
TEST_F(FileServerAnswers, EveryRefusalLooksLikeAMissingFile) {
    const Answer missing = Serve(site_, base_ + "/missing.txt", "");
    ASSERT_EQ(missing.status, 404);
    const std::string urls[] = {
        base_ + "/..%2fsecret.txt",         base_ + "/..%2fmissing-outside.txt",
        base_ + "/%2e%2e/secret.txt",       base_ + "/CON",
        base_ + "/index.html:stream",       base_ + "/nul",
        "https://other.lumivane.invalid/index.html",
        "http://" + site_.host + "/index.html",
    };
    for (const std::string& url : urls) {
        Answer answer = Serve(site_, url, "");
        EXPECT_EQ(answer.status, missing.status) << url;
        EXPECT_EQ(answer.body, missing.body) << url;
        EXPECT_EQ(answer.headers, missing.headers) << url;
    }
    // A folder inside the site exists but is not a file, and it gets the same page as a missing
    // one.
    lvtest::MakeDirectories(temp_ / "site\\sub");
    EXPECT_EQ(Serve(site_, base_ + "/sub", "").body, missing.body);
}

TEST_F(FileServerAnswers, NothingOutsideTheFolderOrOnAnotherHostIsServed) {
    const std::string urls[] = {base_ + "/..%2fsecret.txt", base_ + "/%2e%2e/secret.txt",
                                "https://other.lumivane.invalid/index.html", "http://" + site_.host + "/index.html"};
    for (const std::string& url : urls) {
        Answer answer = Serve(site_, url, "");
        // Looks for the content itself, so it holds even if the wording or headers of the missing
        // page change.
        EXPECT_EQ(answer.body.find("TOP-SECRET"), std::string::npos) << url;
        EXPECT_EQ(answer.status, 404) << url;
    }
}

// Links made by the shell (Wine follows Unix links): one leading out of the folder looks
// like a missing file, one staying inside is served.
TEST_F(FileServerAnswers, LinksOutOfTheFolderLookLikeMissingFiles) {
    if (!lv::RunningUnderWine()) GTEST_SKIP() << "Unix links are made under Wine";
    const std::string site = lv::WineUnixPath(lv::AnsiToWide(temp_ / "site"));
    ASSERT_FALSE(site.empty());
    // The commands are joined with "&&", so in.bin appears only after both other links were made.
    // Waiting for it is enough to know that all three exist.
    const std::string links = "cd " + lv::PosixShellWord(site) +
                              " && ln -s ../secret.txt out.txt && ln -s .. up && ln -s data.bin in.bin";
    // A Unix program started from Wine cannot be waited for: its last link is.
    lvtest::Process shell = lvtest::StartProcess("Z:\\bin\\sh -c \"" + links + "\"");
    ASSERT_TRUE(lvtest::WaitUntil([&] { return lvtest::FileExists(temp_ / "site\\in.bin"); }, 10000))
        << "the links were not made";

    const Answer missing = Serve(site_, base_ + "/missing.txt", "");
    // Neither path contains "..", so the text of the address gives no reason to refuse it. The
    // second goes through a linked folder, which means the place the opened file really has must
    // be checked, not just its last segment.
    for (const char* path : {"/out.txt", "/up/secret.txt"}) {
        Answer answer = Serve(site_, base_ + path, "");
        EXPECT_EQ(answer.status, missing.status) << path;
        EXPECT_EQ(answer.body, missing.body) << path;
        EXPECT_EQ(answer.headers, missing.headers) << path;
    }
    Answer inside = Serve(site_, base_ + "/in.bin", "");
    EXPECT_EQ(inside.status, 200);
    EXPECT_EQ(inside.body, "0123456789");
}

// Where a handle leads decides; a handle whose final path cannot be read (a pipe) lies
// nowhere, so nothing is served through it.
TEST_F(FileServerAnswers, WhatCannotBePlacedCountsAsOutside) {
    auto open = [](const std::string& path, DWORD flags) {
        return lv::UniqueFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, flags, nullptr));
    };
    // Windows opens a folder as a handle only with FILE_FLAG_BACKUP_SEMANTICS.
    lv::UniqueFileHandle folder = open(temp_ / "site", FILE_FLAG_BACKUP_SEMANTICS);
    lv::UniqueFileHandle inside = open(temp_ / "site\\data.bin", 0);
    lv::UniqueFileHandle outside = open(temp_ / "secret.txt", 0);
    // All three must be open; otherwise an expected "outside" could come from a bad handle and not
    // from where the file lies.
    ASSERT_TRUE(folder && inside && outside);
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    lv::UniqueHandle pipeRead(read), pipeWrite(write);
    // The table only borrows the handles; their owners above live until the test ends. The folder
    // does not count as lying inside itself.
    const struct {
        const char* name;
        HANDLE folder, file;
        bool inside;
    } cases[] = {
        {"a file of the folder", folder.get(), inside.get(), true},
        {"a file beside it", folder.get(), outside.get(), false},
        {"the folder itself", folder.get(), folder.get(), false},
        {"a pipe as the file", folder.get(), pipeRead.get(), false},
        {"a pipe as the folder", pipeRead.get(), inside.get(), false},
    };
    for (auto& c : cases) EXPECT_EQ(lv::FileLiesInside(c.folder, c.file), c.inside) << c.name;
}

TEST_F(FileServerAnswers, AnswersBecomeFulfilParameters) {
    // The body travels as Base64: ten bytes make 16 characters, the last two of them padding.
    Json params = FulfilParams("req-1", Serve(site_, base_ + "/data.bin", ""));
    EXPECT_EQ(TextOf(At(params, {"requestId"})), "req-1");
    EXPECT_EQ(IntegerOf(At(params, {"responseCode"})), 200);
    EXPECT_EQ(TextOf(At(params, {"body"})), "MDEyMzQ1Njc4OQ==");
    EXPECT_TRUE(At(params, {"responseHeaders"}).is_array());

    Json unavailable = FulfilParams("req-2", Unavailable());
    EXPECT_EQ(IntegerOf(At(unavailable, {"responseCode"})), 503);
    EXPECT_EQ(TextOf(At(unavailable, {"body"})), "");
}

}  // namespace
