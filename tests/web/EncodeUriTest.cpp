// ECMAScript's encodeURI and encodeURIComponent through the Script Control, and the
// same results computed without it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "web/ScriptObject.h"

namespace {

// One text with the results of both functions. They differ on reserved characters: for "a/b c",
// encodeURI keeps the slash and gives a/b%20c, while encodeURIComponent gives a%2Fb%20c.
struct EncodeCase {
    const char* text;  // system code page (GBK)
    const char* uri;
    const char* component;
};

const EncodeCase kCases[] = {
    {"", "", ""},
    {"file:///C:/a b/index.html", "file:///C:/a%20b/index.html", "file%3A%2F%2F%2FC%3A%2Fa%20b%2Findex.html"},
    {"a/b c", "a/b%20c", "a%2Fb%20c"},
    {"#?&/:", "#?&/:", "%23%3F%26%2F%3A"},
    {"%", "%25", "%25"},
    {"100%25", "100%2525", "100%2525"},
    {"海边 壁纸", "%E6%B5%B7%E8%BE%B9%20%E5%A3%81%E7%BA%B8", "%E6%B5%B7%E8%BE%B9%20%E5%A3%81%E7%BA%B8"},
    {"D:/我的/weidong/Sea/index.html", "D:/%E6%88%91%E7%9A%84/weidong/Sea/index.html",
     "D%3A%2F%E6%88%91%E7%9A%84%2Fweidong%2FSea%2Findex.html"},
    {"-_.!~*'()", "-_.!~*'()", "-_.!~*'()"},
    {";,+=$@", ";,+=$@", "%3B%2C%2B%3D%24%40"},
    {"[]{}|^`\"<>\\", "%5B%5D%7B%7D%7C%5E%60%22%3C%3E%5C", "%5B%5D%7B%7D%7C%5E%60%22%3C%3E%5C"},
    {"\t\r\n", "%09%0D%0A", "%09%0D%0A"},
    {"é·", "%C3%A9%C2%B7", "%C3%A9%C2%B7"},
    {"AZaz09", "AZaz09", "AZaz09"},
};

// Runs each row through the Script Control, the native code and the function that chooses between
// them, so the three are held to the same table.
class EncodeUriTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeUriTable, ScriptControlGivesTheEcmaScriptResult) {
    const EncodeCase& c = GetParam();
    lv::ScriptObject script;
    ASSERT_TRUE(script.Available()) << "no Script Control";
    EXPECT_EQ(script.Run("encodeURI", std::string(c.text)), c.uri);
    EXPECT_EQ(script.Run("encodeURIComponent", std::string(c.text)), c.component);
}

// Mode 1 gives the component form; 0 and 2 both give the encodeURI form.
TEST_P(EncodeUriTable, NativeEncodingGivesTheSameResult) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(lv::EncodeUriNative(c.text, 0), c.uri);
    EXPECT_EQ(lv::EncodeUriNative(c.text, 1), c.component);
    EXPECT_EQ(lv::EncodeUriNative(c.text, 2), c.uri);
}

// A mode outside the known ones, here -1, falls back to the encodeURI form.
TEST_P(EncodeUriTable, EncodeUriSelectsTheFunctionByMode) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(lv::EncodeUri(c.text, 0), c.uri);
    EXPECT_EQ(lv::EncodeUri(c.text, 1), c.component);
    EXPECT_EQ(lv::EncodeUri(c.text, 2), c.uri);
    EXPECT_EQ(lv::EncodeUri(c.text, -1), c.uri);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeUriTable, ::testing::ValuesIn(kCases));

// Points the ProgID at a class that does not exist while it lives (the test prefix's
// own registry), and puts the old class back afterwards.
class NoScriptControl {
public:
    NoScriptControl() {
        RegOpenKeyExA(HKEY_CLASSES_ROOT, "ScriptControl\\CLSID", 0, KEY_READ | KEY_WRITE, &key_);
        DWORD size = sizeof saved_;
        // A null value name means the key's default value, which holds the class id. Its 38
        // characters and the ending zero fit the 64 bytes.
        RegQueryValueExA(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(saved_), &size);
        const char bogus[] = "{6A3D1C52-0B4E-4F8A-9E61-3C0D5B7A2F19}";
        // For REG_SZ the size must count the ending zero; sizeof an array does, and the destructor
        // adds 1 to lstrlenA for the same reason.
        RegSetValueExA(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(bogus), sizeof bogus);
    }
    ~NoScriptControl() {
        RegSetValueExA(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_), lstrlenA(saved_) + 1);
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    char saved_[64] = {};
};

TEST(EncodeUri, WithoutTheScriptControlTheNativeResultIsGivenInsteadOfNothing) {
    // Must live to the end of the test: the EncodeUri calls at the bottom also have to run while
    // the ProgID leads nowhere.
    NoScriptControl missing;
    {
        // An object without a control can still be called: text results are empty, the timeout is
        // 0 and the COM object is null.
        lv::ScriptObject script;
        ASSERT_FALSE(script.Available());
        EXPECT_EQ(script.Run("encodeURI", std::string("a b")), "");
        EXPECT_EQ(script.Eval("1+1"), "");
        EXPECT_EQ(script.Timeout(), 0);
        EXPECT_EQ(script.ComObject(), nullptr);
    }
    EXPECT_EQ(lv::EncodeUri("file:///C:/a b/海.html", 0), "file:///C:/a%20b/%E6%B5%B7.html");
    EXPECT_EQ(lv::EncodeUri("a/b c", 1), "a%2Fb%20c");
    EXPECT_EQ(lv::EncodeUri("", 0), "");
}

TEST(ScriptObject, RunsJScriptThroughTheControlsMembers) {
    lv::ScriptObject script;
    ASSERT_TRUE(script.Available());
    EXPECT_EQ(script.Language(), "JScript");
    EXPECT_EQ(script.Eval("1+2"), "3");
    // State stays in the control between calls: counter is 20 here, the next Eval doubles it to 40
    // without changing it, and the copy further down still reads 20.
    EXPECT_TRUE(script.ExecuteStatement("var counter = 20"));
    EXPECT_EQ(script.Eval("counter * 2"), "40");
    script.AddCode("function tag(a) { return 'tag:' + a; }");
    EXPECT_EQ(script.Run("tag", std::string("x")), "tag:x");

    // A copy holds the same control.
    lv::ScriptObject copy(script);
    EXPECT_EQ(copy.Eval("counter"), "20");
    IDispatch* object = copy.ComObject();
    ASSERT_NE(object, nullptr);
    // Gives back the reference that ComObject() handed out.
    object->Release();

    // A statement that doesn't parse returns false and leaves its message in ErrorText().
    EXPECT_FALSE(script.ExecuteStatement("this is not ( JScript"));
    EXPECT_FALSE(script.ErrorText().empty());

    // Called without an argument, Timeout reads: -1 is expected as long as none was set.
    EXPECT_EQ(script.Timeout(), -1);
    EXPECT_EQ(script.Timeout(5000), 5000);
    // Language writes for modes 0 and 1 and returns the language now in force, so mode 7 shows
    // what mode 1 left behind.
    EXPECT_EQ(script.Language(1), "VBScript");
    EXPECT_EQ(script.Language(7), "VBScript") << "other modes write nothing";
    EXPECT_EQ(script.Language(0), "JScript");
}

}  // namespace
