// The program's reading of a wallpaper's properties: the condition parser, the labels,
// the check of saved values and the name of the file they are saved in.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "web/PropertyCondition.h"
#include "web/UserProperties.h"

namespace {

using nlohmann::json;

struct ConditionCase {
    const char* condition;
    // True both for a condition that holds and for one the parser does not take. Rows such as
    // "speed.value > 5" with speed 3 would be false if evaluated, so their true can only come from
    // the fallback.
    bool shows;
};

// Values: glow true, speed 3, shape "star", count "2" (a list's text), name "".
const ConditionCase kConditionCases[] = {
    {"", true},
    {"glow.value", true},
    {"!glow.value", false},
    {"glow.value == true", true},
    {"glow.value != true", false},
    {"glow.value === true", true},
    {"glow.value == false", false},
    {"speed.value == 3", true},
    {"speed.value == 3.0", true},
    {"speed.value != 3", false},
    {"speed.value == '3'", true},
    {"speed.value === '3'", false},
    {"count.value == 2", true},
    {"count.value === 2", false},
    {"shape.value == 'star'", true},
    {"shape.value == \"star\"", true},
    {"shape.value == 'Star'", false},
    {"shape.value != 'star'", false},
    {"name.value", false},
    {"!name.value", true},
    {"glow.value && shape.value == 'star'", true},
    {"glow.value && shape.value == 'square'", false},
    {"!glow.value || shape.value == 'star'", true},
    {"!glow.value || speed.value == 4", false},
    {"(glow.value || false) && !(speed.value == 4)", true},
    {"!(glow.value && speed.value == 3)", false},
    {"!!glow.value", true},
    {"false", false},
    {"true && false || true", true},
    {"speed.value == -3", false},
    {"  glow.value  ==  true  ", true},
    // Forms beyond the simple ones show the row.
    {"speed.value > 5", true},
    {"speed.value == 3 ? false : false", true},
    {"missing.value == false", true},
    {"glow == false", true},
    {"glow.value.length == 9", true},
    {"alert(1) || false", true},
    {"this.constructor.constructor('x')()", true},
    {"shape.value == 'st\\'ar'", true},
    {"(glow.value == false", true},
    {"glow.value == false)", true},
    {"glow.value == false &&", true},
    {"glow.value = false", true},
    {"1x == 1", true},
    {"0x0 == 0", true},
    {"((((((((((((((((((((((((((((((((((((false))))))))))))))))))))))))))))))))))", true},
};

TEST(PropertyCondition, SimpleFormsDecideAndAnythingElseShows) {
    // speed is a number and count a text, which is what sets == apart from ===: "count.value == 2"
    // holds by conversion, "count.value === 2" does not.
    const std::map<std::string, json> values = {
        {"glow", true}, {"speed", 3}, {"shape", "star"}, {"count", "2"}, {"name", ""}};
    // Hands out pointers into values, which must therefore outlive the checks. Null means that
    // there is no such property, and a condition naming one shows its row.
    lv::PropertyValueOf valueOf = [&](const std::string& key) -> const json* {
        auto it = values.find(key);
        return it != values.end() ? &it->second : nullptr;
    };
    for (const ConditionCase& c : kConditionCases)
        EXPECT_EQ(lv::ConditionShows(c.condition, valueOf), c.shows) << c.condition;
}

TEST(UserProperties, LabelsAreTheirPlainText) {
    // Break tags become line breaks, other tags vanish, and the ends are trimmed afterwards, so a
    // lone break leaves nothing. "<bright>" checks that a tag's whole name is compared and not
    // just its first two letters; "Open <b" that an unclosed tag is dropped up to the end.
    const std::pair<const char*, const char*> cases[] = {
        {"Speed", "Speed"},
        {"<b>Bold</b> text", "Bold text"},
        {"First<br>Second", "First\nSecond"},
        {"First<BR/>Second<br />Third", "First\nSecond\nThird"},
        {"<img src=x>", ""},
        {"  <br> ", ""},
        {"a &amp; b &lt;c&gt;", "a & b <c>"},
        {"<span style='color:red'>Red</span>", "Red"},
        {"Open <b", "Open"},
        {"<bright>x", "x"},
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(lv::PlainLabel(text), plain) << text;
}

TEST(UserProperties, SavedValuesMustFitTheirProperty) {
    lv::UserProperty slider;
    slider.kind = lv::PropertyKind::Slider;
    slider.minimum = 0;
    slider.maximum = 10;
    lv::UserProperty combo;
    combo.kind = lv::PropertyKind::Combo;
    // One option's value is a text and the other's a number, because the type has to match too: 1
    // fits, "1" does not.
    combo.options = {{"A", "a"}, {"One", 1}};
    // file is given no kind below, so it is checked with the kind a new property starts with.
    lv::UserProperty flag, colour, text, file;
    flag.kind = lv::PropertyKind::Bool;
    colour.kind = lv::PropertyKind::Color;
    text.kind = lv::PropertyKind::TextInput;
    struct Case {
        const lv::UserProperty* property;
        json value;
        bool fits;
    } cases[] = {
        {&slider, 5, true},        {&slider, 2.5, true},       {&slider, 11, false},     {&slider, -1, false},
        {&slider, "5", false},     {&slider, true, false},     {&combo, "a", true},      {&combo, 1, true},
        {&combo, "b", false},      {&combo, "1", false},       {&flag, false, true},     {&flag, 0, false},
        {&flag, "true", false},    {&colour, "0.1 0.2 0.3", true}, {&colour, "25 128 255", true},
        {&colour, "#1980ff", true}, {&colour, "red", false},   {&colour, 3, false},      {&text, "", true},
        {&text, 5, false},         {&file, "C:\\x", false},    {&text, json::array(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(lv::ValueFits(*c.property, c.value), c.fits) << c.value.dump();
}

TEST(UserProperties, SavedFileNamesStayInTheirFolder) {
    // Capitals are lowered, since Windows takes "Grid" and "grid" for the same folder. Dots,
    // separators and other special bytes become % and two hex digits, so ".." turns into "%2E%2E"
    // and cannot lead out of the folder.
    const std::pair<std::string, std::string> cases[] = {
        {"grid", "grid.json"},
        {"Grid", "grid.json"},
        {"a b", "a%20b.json"},
        {"..", "%2E%2E.json"},
        {"a\\..\\b", "a%5C%2E%2E%5Cb.json"},
        {"x:y", "x%3Ay.json"},
        {"\xd0\xc7\xbf\xd5", "%D0%C7%BF%D5.json"},
    };
    for (const auto& [folder, file] : cases) EXPECT_EQ(lv::SavedValuesFileName(folder), file) << folder;
    // Escaped in full, these 300 bytes would take 900 characters. The name has to be shortened,
    // yet a folder that differs only in its last byte must still get another file, so cutting off
    // the end is not enough.
    const std::string longName(300, '\xb0');
    const std::string name = lv::SavedValuesFileName(longName);
    EXPECT_LE(name.size(), 120u);
    EXPECT_NE(name, lv::SavedValuesFileName(longName + "x"));
}

TEST(UserProperties, ColoursRoundTrip) {
    EXPECT_EQ(lv::ColourFromText("0 0 1"), 0xFF0000FFu);
    // Parts up to 1 are fractions: 0.5 * 255 = 127.5, rounded up to 128, which is 0x80. The next
    // line gives the same colour in parts up to 255.
    EXPECT_EQ(lv::ColourFromText("1 0.5 0"), 0xFFFF8000u);
    EXPECT_EQ(lv::ColourFromText("255 128 0"), 0xFFFF8000u);
    EXPECT_EQ(lv::ColourFromText("#1980ff"), 0xFF1980FFu);
    // Text that cannot be read gives opaque black.
    EXPECT_EQ(lv::ColourFromText("nonsense"), 0xFF000000u);
    // The text must carry enough digits for each byte to come back exactly, small ones such as
    // 0x0A included.
    for (unsigned colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF1980FFu, 0xFF0A0F24u})
        EXPECT_EQ(lv::ColourFromText(lv::ColourText(colour)), colour) << lv::ColourText(colour);
}

// project.json as shared wallpapers write it, good and bad.
TEST(UserProperties, ProjectPropertiesAreReadInTheirOrderAsFarAsTheyGo) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string root = std::string(temp) + "lv-user-properties-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\w").c_str(), nullptr);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read.
    std::ofstream(root + "\\w\\project.json", std::ios::binary) << R"({"title": "T<b>x</b>", "general": {"properties": {
      "z": {"order": 3, "type": "slider", "min": 10, "max": 0, "step": 0.25, "value": "7.5", "text": "Z"},
      "y": {"order": 1, "type": "combo", "options": [{"label": "One", "value": 1}, "bad", {"label": "Two"}, {"value": "t"}],
            "value": 1},
      "x": {"order": 2, "type": "Bool", "value": "true", "condition": "y.value == 1"},
      "w": 12,
      "v": {"type": "color", "value": "nope"},
      "u": {"order": -1, "type": "slider", "fraction": true, "min": 0, "max": 1, "value": 5}
    }}})";
    lv::WallpaperSettingsModel model = lv::ReadWallpaperSettings(root, "w");
    EXPECT_EQ(model.title, "Tx");
    std::vector<std::string> keys;
    for (const auto& p : model.properties) keys.push_back(p.key);
    // v has no order and sorts as if it were 0, between u at -1 and y at 1. w is not an object and
    // is left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"u", "v", "y", "x", "z"}));
    const lv::UserProperty& u = model.properties[0];
    // u has no step: its "fraction" alone gives two decimals, while z below gets them from its
    // step of 0.25.
    EXPECT_EQ(u.precision, 2);
    EXPECT_EQ(u.defaultValue, json(1.0)) << "held to the slider's range";
    EXPECT_EQ(model.properties[1].defaultValue, json("0 0 0"));
    const lv::UserProperty& y = model.properties[2];
    // Two of the four entries remain: "bad" is not an object and "Two" has no value to choose.
    ASSERT_EQ(y.options.size(), 2u);
    EXPECT_EQ(y.options[0].label, "One");
    EXPECT_EQ(y.options[1].label, "t") << "an option without a label shows its value";
    EXPECT_EQ(model.properties[3].kind, lv::PropertyKind::Bool);
    EXPECT_EQ(model.properties[3].defaultValue, json(true));
    EXPECT_EQ(model.properties[3].condition, "y.value == 1");
    const lv::UserProperty& z = model.properties[4];
    // The file has min 10 and max 0; the ends are swapped rather than the slider dropped.
    EXPECT_EQ(z.minimum, 0);
    EXPECT_EQ(z.maximum, 10);
    EXPECT_EQ(z.precision, 2);
    EXPECT_EQ(z.defaultValue, json(7.5));
    EXPECT_EQ(lv::DefaultPageValue(z), json("7.5")) << "the page gets project.json's value as written";
    // The settings window falls back to black for this colour, but the page still gets the text
    // that the file holds.
    EXPECT_EQ(lv::DefaultPageValue(model.properties[1]), json("nope"));
    EXPECT_TRUE(lv::DeclaresProperties(root, "w"));

    // Saved values that do not fit give way to the defaults.
    auto values = lv::CurrentValues(model, json{{"z", 3}, {"x", "no"}, {"y", "t"}, {"gone", 1}});
    EXPECT_EQ(values["z"], json(3));
    EXPECT_EQ(values["x"], json(true));
    // "t" is the value of y's second option, so it replaces the default of 1.
    EXPECT_EQ(values["y"], json("t"));
    EXPECT_EQ(values.count("gone"), 0u);

    // Each text fails at another level: no content, no object at the top, "general" as a list,
    // "properties" as a list, and a file that breaks off.
    for (const char* broken : {"", "[]", "{\"general\": []}", "{\"general\": {\"properties\": [1]}}", "{\"general\":"}) {
        std::ofstream(root + "\\w\\project.json", std::ios::binary | std::ios::trunc) << broken;
        EXPECT_TRUE(lv::ReadWallpaperSettings(root, "w").properties.empty()) << broken;
        EXPECT_FALSE(lv::DeclaresProperties(root, "w")) << broken;
    }
    EXPECT_FALSE(lv::DeclaresProperties(root, "missing"));

    json many = json::object();
    // The orders run against the numbering: k4999 gets 1 and k0 gets 5000. Finding k4999 in front
    // shows that the rows are sorted before they are cut to 100.
    for (int i = 0; i < 5000; ++i) many["k" + std::to_string(i)] = {{"type", "bool"}, {"order", 5000 - i}};
    std::ofstream(root + "\\w\\project.json", std::ios::binary | std::ios::trunc)
        << json{{"general", {{"properties", many}}}}.dump();
    model = lv::ReadWallpaperSettings(root, "w");
    ASSERT_EQ(model.properties.size(), 100u) << "a window of thousands of rows";
    EXPECT_EQ(model.properties.front().key, "k4999");
    // RemoveDirectoryA takes only empty folders, so the file goes first and the outer folder last.
    DeleteFileA((root + "\\w\\project.json").c_str());
    RemoveDirectoryA((root + "\\w").c_str());
    RemoveDirectoryA(root.c_str());
}

}  // namespace
