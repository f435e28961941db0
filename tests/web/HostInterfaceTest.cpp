// The bridge's own half of the host interface, without a browser: what project.json
// gives a page, and the analyser behind the sound levels.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "AudioLevels.h"
#include "HostScript.h"
#include "TestSupport.h"

namespace {

using nlohmann::json;

const double kPi = std::acos(-1.0);

// Index of the loudest band. The strict comparison keeps the lowest index on a tie, so a silent
// channel gives 0.
int Peak(const float* bands) {
    int best = 0;
    for (int b = 1; b < lvb::kBandsPerChannel; ++b)
        if (bands[b] > bands[best]) best = b;
    return best;
}

TEST(SoundBands, SpanTwentyHertzToSixteenKilohertzInRisingLogarithmicSteps) {
    EXPECT_DOUBLE_EQ(lvb::BandEdgeHz(0), 20.0);
    EXPECT_NEAR(lvb::BandEdgeHz(lvb::kBandsPerChannel), 16000.0, 1e-6);
    const double ratio = lvb::BandEdgeHz(1) / lvb::BandEdgeHz(0);
    for (int b = 1; b < lvb::kBandsPerChannel; ++b)
        EXPECT_NEAR(lvb::BandEdgeHz(b + 1) / lvb::BandEdgeHz(b), ratio, 1e-9) << b;
    // Each band includes its lower edge and excludes its upper one, so 20.0 is band 0 while
    // 16000.0 gives -1 like 19.9. Neighbouring edges differ by a factor of 800^(1/64), about 1.11.
    // For 440 Hz, ln(440 / 20) / ln(1.11) is about 29.6, hence band 29.
    struct Case { double hz; int band; } cases[] = {
        {19.9, -1}, {20.0, 0}, {lvb::BandEdgeHz(1), 1}, {440.0, 29}, {1000.0, 37}, {15999.0, 63}, {16000.0, -1}};
    for (auto& c : cases) EXPECT_EQ(lvb::BandOfFrequency(c.hz), c.band) << c.hz;
}

TEST(SoundBands, ABinInsideABandGivesItsLevelAndANarrowBandReadsBetweenItsNeighbours) {
    // A 12 Hz bin grid: bands below about 100 Hz are narrower than a bin.
    const double binHz = 12.0;
    std::vector<float> amplitudes(1000, 0.0f);
    amplitudes[static_cast<size_t>(std::round(440.0 / binHz))] = 0.9f;  // 444 Hz
    amplitudes[2] = 1.0f;                                               // 24 Hz
    float bands[lvb::kBandsPerChannel];
    lvb::MapBands(amplitudes.data(), amplitudes.size(), binHz, bands);
    // Band 29 runs from about 414 to 459 Hz and holds the bins at 420, 432, 444 and 456 Hz. Only
    // 444 is set, so reading 0.9 shows that a band takes its largest bin, not an average.
    EXPECT_FLOAT_EQ(bands[lvb::BandOfFrequency(444.0)], 0.9f);
    EXPECT_FLOAT_EQ(bands[lvb::BandOfFrequency(444.0) + 2], 0.0f);
    // The band above 24 Hz holds no bin: it reads the spectrum at its centre.
    const int low = lvb::BandOfFrequency(24.0) + 1;
    // The premise of the interpolation check. Band 2 spans about 24.6 to 27.4 Hz, and the first
    // bin at or above its lower edge is at 36 Hz, past the upper edge, so no bin falls inside.
    ASSERT_LT(std::ceil(lvb::BandEdgeHz(low) / binHz) * binHz, lvb::BandEdgeHz(low + 1) + binHz);
    ASSERT_GE(std::ceil(lvb::BandEdgeHz(low) / binHz) * binHz, lvb::BandEdgeHz(low + 1));
    // The geometric mean is the centre on a logarithmic scale, here about 25.97 Hz. A straight
    // line from 1.0 at 24 Hz to 0.0 at 36 Hz gives 1 - 1.97 / 12, about 0.836.
    const double centre = std::sqrt(lvb::BandEdgeHz(low) * lvb::BandEdgeHz(low + 1));
    EXPECT_NEAR(bands[low], 1.0 - std::fabs(centre - 24.0) / binHz, 1e-4);
    for (float level : bands) {
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 1.0f);
    }
}

// One second of a full-scale sine on the left channel only.
std::vector<float> LeftSine(double hz, int rate, size_t frames) {
    // Samples are interleaved, left at 2 * i and right at 2 * i + 1, so the buffer holds two
    // floats per frame and the right slots keep their zero fill.
    std::vector<float> stereo(2 * frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) stereo[2 * i] = static_cast<float>(std::sin(2 * kPi * hz * i / rate));
    return stereo;
}

TEST(SpectrumAnalyser, AFullScaleSineOnOneChannelPeaksAtItsBandNearOneAndLeavesTheOtherChannelSilent) {
    const int rates[] = {44100, 48000};
    // 57 Hz lies just above the lower edge of band 10, about 56.8 Hz, and 60 Hz near its middle.
    // Both must peak in band 10, so a small frequency error shows at 57 first.
    const double tones[] = {25.0, 57.0, 60.0, 100.0, 440.0, 1000.0, 5000.0, 12000.0};
    for (int rate : rates) {
        for (double hz : tones) {
            // A fresh analyser for each tone keeps samples of the previous tone out of the window.
            lvb::SpectrumAnalyser analyser(rate);
            ASSERT_TRUE(analyser.ok());
            // The count passed on is in frames, not floats: rate / 2 is half a second, 22050 or
            // 24000 frames.
            std::vector<float> sine = LeftSine(hz, rate, rate / 2);
            analyser.PushStereo(sine.data(), rate / 2);
            lvb::AudioLevels levels = analyser.Levels();
            const float* left = levels.data();
            const float* right = levels.data() + lvb::kBandsPerChannel;
            EXPECT_EQ(Peak(left), lvb::BandOfFrequency(hz)) << rate << " Hz rate, " << hz << " Hz tone";
            EXPECT_GT(left[lvb::BandOfFrequency(hz)], 0.8f) << hz;
            EXPECT_LE(left[lvb::BandOfFrequency(hz)], 1.0f) << hz;
            for (int b = 0; b < lvb::kBandsPerChannel; ++b) EXPECT_LT(right[b], 0.01f) << hz << " band " << b;
        }
    }
}

TEST(SpectrumAnalyser, SilenceAfterSoundReadsZeroOnceTheWindowHasPassed) {
    lvb::SpectrumAnalyser analyser(48000);
    std::vector<float> sine = LeftSine(440.0, 48000, 48000);
    analyser.PushStereo(sine.data(), 48000);
    // A whole window of silence has to displace the last sine samples; the loop then covers the
    // bands of both channels.
    analyser.PushSilence(analyser.windowSize());
    for (float level : analyser.Levels()) EXPECT_LT(level, 1e-6f);
}

// What project.json gives the page: a property of each type as the page expects it.
TEST(WallpaperProject, EachPropertyTypeReachesThePageInItsExpectedForm) {
    // Colours become components from 0 to 1: 128 / 255 is 0.501961, and #ff8000 agrees because
    // 0x80 is 128. An unreadable or absent colour becomes black. A slider becomes a number and
    // falls back to its minimum. File and directory values are blanked, so the declared path does
    // not reach the page.
    struct Case { const char* declared; json expected; } cases[] = {
        {R"({"type":"color","value":"0.1 0.5 1"})", "0.1 0.5 1"},
        {R"({"type":"color","value":"255 128 0"})", "1 0.501961 0"},
        {R"({"type":"color","value":"#ff8000"})", "1 0.501961 0"},
        {R"({"type":"color","value":"red"})", "0 0 0"},
        {R"({"type":"color"})", "0 0 0"},
        {R"({"type":"slider","value":12.5,"min":0,"max":20})", 12.5},
        {R"({"type":"slider","value":"7","min":1})", 7.0},
        {R"({"type":"slider","min":3})", 3.0},
        {R"({"type":"bool","value":true})", true},
        {R"({"type":"bool","value":"false"})", false},
        {R"({"type":"bool","value":1})", true},
        {R"({"type":"combo","value":"fast","options":[{"label":"Fast","value":"fast"}]})", "fast"},
        // Combo and text values keep the type project.json gives them.
        {R"({"type":"combo","value":2,"options":[{"label":"Two","value":2}]})", 2},
        {R"({"type":"combo","value":1.5})", 1.5},
        {R"({"type":"combo","value":"2"})", "2"},
        {R"({"type":"combo","value":true})", true},
        {R"({"type":"combo","value":false})", false},
        {R"({"type":"combo","value":null})", ""},
        {R"({"type":"combo","value":[1]})", ""},
        {R"({"type":"combo"})", ""},
        {R"({"type":"textinput","value":42})", 42},
        {R"({"type":"textinput","value":-0.25})", -0.25},
        {R"({"type":"textinput","value":false})", false},
        {R"({"type":"textinput","value":"你好 \"quoted\""})", "你好 \"quoted\""},
        {R"({"type":"file","value":"C:\\Users\\me\\secret.png"})", ""},
        {R"({"type":"directory","value":"D:\\pictures","mode":"fetchall"})", ""},
        {R"({"type":"text","value":"a label"})", "a label"},
    };
    for (auto& c : cases) {
        std::string text = std::string(R"({"general":{"properties":{"p":)") + c.declared + "}}}";
        lvb::WallpaperProject project = lvb::ParseWallpaperProject(text);
        // Checked first because operator[] on a non-const json inserts a null under a missing key.
        ASSERT_TRUE(project.userProperties.contains("p")) << c.declared;
        const json& p = project.userProperties["p"];
        // json equality compares integers and floats by value, so 7 also matches 7.0, but it keeps
        // numbers, strings and booleans apart: 2 does not equal "2".
        EXPECT_EQ(p["value"], c.expected) << c.declared;
        // Everything else stays as declared.
        json declared = json::parse(c.declared);
        for (auto& [key, value] : declared.items()) {
            if (key == "value") continue;
            EXPECT_EQ(p[key], value) << c.declared << " " << key;
        }
    }
}

// A value the user sets reaches the page in the form the same value in project.json
// would have had, whatever that form is.
TEST(WallpaperProject, AUserValueTakesTheFormOfTheDeclaredOne) {
    struct Case { const char* type; json declared, user; } cases[] = {
        {"color", "0 0 1", "0.5 0.25 1"}, {"color", "0 0 1", "25 128 255"}, {"slider", 3, 7.5},
        {"slider", 3, 9},                 {"bool", true, false},            {"combo", "a", "b"},
        {"combo", 1, 2},                  {"textinput", "", "Hi \"there\""}, {"textinput", "", "\xe4\xbd\xa0"},
    };
    for (auto& c : cases) {
        auto project = [&](const json& value) {
            json root = {{"general", {{"properties", {{"p", {{"type", c.type}, {"value", value}, {"min", 0}, {"max", 10}}}}}}}};
            // The auto return type copies the property out before the temporary project is
            // destroyed.
            return lvb::ParseWallpaperProject(root.dump()).userProperties["p"];
        };
        // Both sides go through the parser, so no expected form is spelled out: "25 128 255" set
        // by the user must equal what parsing makes of that string. Whole properties are compared,
        // so type, min and max must survive too.
        EXPECT_EQ(lvb::WithUserValue(project(c.declared), c.user), project(c.user)) << c.type << " " << c.user.dump();
    }
}

TEST(WallpaperProject, AChangeIsOneCallWithKeyAndPropertyAsPlainLiterals) {
    const json property = {{"type", "textinput"}, {"value", "</script>\xe4\xbd\xa0'\"\\"}};
    for (const char* key : {"speed", "__proto__", "a\"b", "');alert(1);('"}) {
        const std::string expression = lvb::UserPropertyExpression(key, property);
        const std::string head = "window.__lumivaneHost&&window.__lumivaneHost.apply(";
        ASSERT_EQ(expression.rfind(head, 0), 0u) << expression;
        ASSERT_EQ(expression.back(), ')');
        // The arguments are JSON (ASCII only): a key and an object, nothing else.
        const std::string arguments = "[" + expression.substr(head.size(), expression.size() - head.size() - 1) + "]";
        EXPECT_TRUE(std::all_of(arguments.begin(), arguments.end(), [](char c) { return c > 0 && c < 127; })) << expression;
        // With exceptions off, bad JSON comes back as a discarded value. The added brackets make
        // one array of the two arguments, so a key that broke out of its string literal would fail
        // here or in the comparison.
        json parsed = json::parse(arguments, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << expression;
        EXPECT_EQ(parsed, json::array({key, property}));
    }
}

TEST(WallpaperProject, AnythingButAnObjectOfPropertiesGivesTheEmptyProject) {
    const char* texts[] = {
        "", "not json", "{\"general\":", "[1,2]", "{}", "{\"general\":5}", "{\"general\":{\"properties\":[1]}}",
        "{\"general\":{\"properties\":{\"a\":5,\"b\":\"x\"}}}", "\xff\xfe{}",
    };
    for (const char* text : texts) {
        lvb::WallpaperProject project = lvb::ParseWallpaperProject(text);
        EXPECT_TRUE(project.userProperties.is_object()) << text;
        EXPECT_TRUE(project.userProperties.empty()) << text;
        EXPECT_FALSE(project.supportsAudio) << text;
    }
    EXPECT_TRUE(lvb::ParseWallpaperProject("\xef\xbb\xbf{\"general\":{\"supportsaudioprocessing\":true}}").supportsAudio);
    EXPECT_FALSE(lvb::ParseWallpaperProject("{\"general\":{\"supportsaudioprocessing\":\"yes\"}}").supportsAudio);
    // The padding alone is kMaxProjectBytes long, so the text around it takes the total over the
    // limit. The flag is true and stands before the padding, so reading false shows that the whole
    // text was refused, not cut short.
    std::string huge = "{\"general\":{\"supportsaudioprocessing\":true,\"pad\":\"" +
                       std::string(lvb::kMaxProjectBytes, 'x') + "\"}}";
    EXPECT_FALSE(lvb::ParseWallpaperProject(huge).supportsAudio);
}

// Outside input that would overflow a stack or that the JSON library refuses: each is
// logged, and what can be kept is.
TEST(WallpaperProject, DeepNestingIsRefusedAndUnreadableValuesDropOnlyThemselves) {
    const std::string head = "{\"general\":{\"properties\":{";
    const std::string name = "\"name\":{\"type\":\"textinput\",\"value\":\"kept\"}";
    // keepsName says whether the valid entry "name" must survive. Excess nesting or size refuses
    // the whole text and loses it, while an out-of-range number or invalid UTF-8 costs only the
    // value concerned. Brackets inside a string do not count as nesting.
    struct Case {
        const char* what;
        std::string text;
        const char* logged;  // "" when nothing is
        bool keepsName;
    } cases[] = {
        {"deep", head + "\"a\":{\"type\":\"textinput\",\"value\":" + std::string(100000, '[') +
                     std::string(100000, ']') + "}," + name + "}}}",
         "levels deep", false},
        {"deep in a string only", head + "\"a\":{\"type\":\"textinput\",\"value\":\"" + std::string(100000, '[') +
                                      "\"}," + name + "}}}",
         "", true},
        {"deep but bounded", head + "\"a\":{\"type\":\"x\",\"value\":" + std::string(200, '[') +
                                 std::string(200, ']') + "}," + name + "}}}",
         "", true},
        {"number out of range", head + "\"big\":{\"type\":\"slider\",\"value\":1e309,\"min\":2}," + name + "}}}",
         "a number out of range", true},
        {"not UTF-8", head + "\"bad\":{\"type\":\"textinput\",\"value\":\"a\xff\xc0\xafz\"}," + name + "}}}",
         "not UTF-8", true},
        {"too large", head + name + ",\"pad\":\"" + std::string(lvb::kMaxProjectBytes, 'x') + "\"}}}", "over", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lvtest::LogCapture log;
        lvb::WallpaperProject project = lvb::ParseWallpaperProject(c.text);
        ASSERT_TRUE(project.userProperties.is_object());
        if (c.keepsName) {
            EXPECT_EQ(project.userProperties["name"]["value"], "kept");
        } else {
            EXPECT_TRUE(project.userProperties.empty());
        }
        // An empty phrase demands an empty log, so accepted input must not cause even an unrelated
        // message.
        if (*c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
    }
    // Cases are picked by index, so the order of the table matters: 3 is the out-of-range number,
    // 4 the invalid UTF-8. 1e309 exceeds the largest double, about 1.8e308, so that slider falls
    // back to its min of 2.
    lvb::WallpaperProject big = lvb::ParseWallpaperProject(cases[3].text);
    EXPECT_EQ(big.userProperties["big"]["value"], 2.0);  // a slider without a value reads its minimum
    lvb::WallpaperProject bad = lvb::ParseWallpaperProject(cases[4].text);
    // Each of the three invalid bytes, ff, c0 and af, becomes its own U+FFFD, encoded as ef bf bd;
    // the letters around them stay.
    EXPECT_EQ(bad.userProperties["bad"]["value"], "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz");
}

}  // namespace
