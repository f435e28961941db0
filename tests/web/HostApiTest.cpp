// The host script interface as shared web wallpapers use it, in the real browser on the
// real host window behind the desktop stand-in's icons: properties from project.json,
// pause and resume, and sound levels (through the bridge's test source of sound).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "BrowserProbe.h"
#include "ShellProtocol.h"
#include "DesktopShellFixture.h"
#include "HostUnderTest.h"
#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "desktop/HostWindow.h"
#include "lumivane_browser.h"
#include "web/BridgeFunctions.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/PageMouse.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

using namespace lvtest;

// The folder the tests write their wallpapers into, one subfolder per page. Load takes only the
// subfolder's name, so Show writes below this path and then hands on the bare name.
// TearDownTestSuite removes the whole tree, so nothing that should outlast the run belongs here.
std::string Weidong() { return lv::RunDirectory() + "\\weidong"; }

// Finds an exported bridge function in the DLL already loaded in this process; GetModuleHandleA
// loads nothing itself. The cast is not checked, so callers take F from decltype of the declared
// function, which keeps the signature in step with the header, and they test the result for null
// before calling.
template <typename F>
F BridgeFunction(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandleA("libtransfer.dll"), name));
}

// Picks what the bridge captures. The tests use 0 for the system's own output, 1 for a machine
// without loopback, which gives zeros, and 2 for a sine of leftHz and rightHz, where 0 leaves that
// channel silent.
void UseSoundSource(int source, int leftHz = 0, int rightHz = 0) {
    auto set = BridgeFunction<decltype(&lvbSetSoundSourceForTesting)>("lvbSetSoundSourceForTesting");
    // A fatal assertion in a helper returns from the helper alone: the failure is recorded, but
    // the calling test runs on with the source it had.
    ASSERT_NE(set, nullptr);
    set(source, leftHz, rightHz);
}

// The defaults are values the tests do not expect from the bridge. In runningSource, -1 is what
// the tests read as no capture running, so -2 can only mean that the numbers were never filled in.
struct SoundStatistics {
    int capturesStarted = -1;
    int runningSource = -2;
};

// Takes a fresh reading at each call, so it can be polled inside WaitUntil. Where the export is
// not found the defaults come back, and the comparisons in the tests fail instead of a null
// pointer being called.
SoundStatistics Sound() {
    SoundStatistics s;
    if (auto get = BridgeFunction<decltype(&lvbGetSoundStatistics)>("lvbGetSoundStatistics"))
        get(&s.capturesStarted, &s.runningSource);
    return s;
}

// Records what the host hands the page; `when` says where the listener is defined.
std::string RecorderPage(const std::string& when, const std::string& extra = "") {
    // `when` and `extra` are pasted into the script as they are, after makeListener exists and
    // before `ran` is set. A script that throws on the way therefore never sets `ran`, and Show
    // reports false. The calls array keeps the order of arrival, so calls[0] is expected to be the
    // user properties and calls[1] the general ones.
    return R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;height:100vh;background:rgb(60,60,60)"><script>
window.calls = []; window.errors = 0;
window.addEventListener('error', function () { errors++; });
function makeListener() {
  return {
    applyUserProperties: function (p) { calls.push(['user', p]); },
    applyGeneralProperties: function (g) { calls.push(['general', g]); },
    setPaused: function (v) { calls.push(['paused', v]); }
  };
}
)PAGE" + when + extra + R"PAGE(
window.ran = true;
</script></body></html>)PAGE";
}

const char kInline[] = "window.wallpaperPropertyListener = makeListener();";
const char kOnLoad[] = "window.addEventListener('load', function () { window.wallpaperPropertyListener = makeListener(); });";

// Counts the callbacks and keeps only the newest levels. `latest` is null until the first
// callback, so tests wait for a count before they read it. `since` is filled in by CallbackRate as
// the start of its measurement.
const char kAudioRecorder[] = R"(
window.audio = { count: 0, since: 0, latest: null };
window.wallpaperRegisterAudioListener(function (levels) { audio.count++; audio.latest = levels; });
)";

class HostApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shell_ = new DesktopShell("classic");
        lv::InitBrowserRuntime();
        lvtest::Web();
        host_ = new HostUnderTest({[](HWND surface, int width, int height) { lvtest::Web().CreateBrowser(surface, width, height); }, nullptr});
        ShowWindow(lvtest::CurrentHost().VideoSurface(), SW_HIDE);
        WaitUntil([] { return lvtest::Web().browserWindow() != nullptr; }, 30000, 50);
    }
    static void TearDownTestSuite() {
        delete host_;
        delete shell_;
        PumpMessages(300);
        RemoveTree(Weidong());
    }
    // A fatal failure here makes googletest skip the test's body, so no test runs against a
    // desktop or browser that did not start. TearDown is still called.
    void SetUp() override {
        ASSERT_TRUE(shell_->started());
        ASSERT_NE(lvtest::Web().browserWindow(), nullptr) << "the engine never reported the browser";
    }
    // Runs after failed tests too, so the next test begins without the last page and with the
    // system's own sound as the source, whatever a test chose with UseSoundSource.
    void TearDown() override {
        lvtest::Web().ClearPage();
        UseSoundSource(0);
    }

    static std::string Evaluate(const std::string& code) { return EvaluateInMainFrame(code); }
    // Writes the wallpaper and shows it; true once its script has run and its load has passed.
    static bool Show(const std::string& folder, const std::string& page, const std::optional<std::string>& project) {
        MakeDirectories(Weidong() + "\\" + folder);
        if (!WriteFileBytes(Weidong() + "\\" + folder + "\\index.html", page)) return false;
        const std::string projectPath = Weidong() + "\\" + folder + "\\project.json";
        // Removes a project.json left by an earlier use of the same folder, so that a call without
        // a project really shows a page without one. That there may be no file to delete is no
        // error.
        DeleteFileA(projectPath.c_str());
        if (project && !WriteFileBytes(projectPath, *project)) return false;
        Evaluate("window.ran = false");  // the page on show now does not count
        lvtest::Web().Load(folder);
        // Both conditions are needed. `ran` comes true while the document is still being parsed,
        // and readyState reaches 'complete' only when pictures and other resources are in; but the
        // old page is 'complete' as well, and only its cleared `ran` tells it from the new one.
        return WaitUntil([] { return Evaluate("String(window.ran === true && document.readyState === 'complete')") == "true"; },
                         20000, 50);
    }
    // The host's calls, once they have come: [["user",{...}],["general",{...}]].
    static std::string CallsAfterDelivery() {
        // The outcome of the wait is not returned, because the joined names show it: a missing
        // call gives "user" where "user,general" is expected, and a surplus one gives a longer
        // list. The extra time afterwards is what lets a surplus call be caught.
        WaitUntil([] { return Evaluate("String(calls.length >= 2)") == "true"; }, 5000, 50);
        PumpMessages(300);  // nothing more arrives
        return Evaluate("calls.map(function (c) { return c[0]; }).join(',')");
    }

    // Static because googletest makes a new fixture object for each test, while the desktop and
    // the host are created once in SetUpTestSuite.
    static DesktopShell* shell_;
    static HostUnderTest* host_;
};

DesktopShell* HostApi::shell_ = nullptr;
HostUnderTest* HostApi::host_ = nullptr;

// project.json is UTF-8, whatever this file is compiled to.
const char8_t kEveryType[] = u8R"({
  "title" : "Every type",
  "general" : {
    "properties" : {
      "tint" : { "type" : "color", "value" : "0.25 0.5 1", "text" : "Tint", "order" : 0 },
      "bytes" : { "type" : "color", "value" : "255 0 51" },
      "speed" : { "type" : "slider", "value" : 7.5, "min" : 1, "max" : 10, "step" : 0.5 },
      "show" : { "type" : "bool", "value" : true },
      "hide" : { "type" : "bool", "value" : false },
      "mode" : { "type" : "combo", "value" : "fast", "options" : [ { "label" : "Fast", "value" : "fast" }, { "label" : "Slow", "value" : "slow" } ] },
      "rings" : { "type" : "combo", "value" : 2, "options" : [ { "label" : "One", "value" : 1 }, { "label" : "Two", "value" : 2 } ] },
      "count" : { "type" : "textinput", "value" : 12 },
      "caption" : { "type" : "textinput", "value" : "你好 \"wall\"" },
      "picture" : { "type" : "file", "value" : "C:\\Users\\me\\secret.png" },
      "folder" : { "type" : "directory", "value" : "D:\\photos", "mode" : "fetchall" }
    }
  }
})";

TEST_F(HostApi, EachPropertyTypeReachesThePageWithItsDeclaredTypeAndValue) {
    ASSERT_TRUE(Show("EveryType", RecorderPage(kInline), std::string(reinterpret_cast<const char*>(kEveryType))));
    ASSERT_EQ(CallsAfterDelivery(), "user,general");
    // Each expectation is the declared type, the JavaScript type and the value as JSON, so the
    // string "2" and the number 2 differ. A colour given in bytes arrives as fractions: "255 0 51"
    // becomes "1 0 0.2", since 51 / 255 is 0.2. Files and directories keep their type but lose
    // their path, which the page must not learn.
    struct Case { const char* key; const char* seen; } cases[] = {
        {"tint", "color string \"0.25 0.5 1\""},
        {"bytes", "color string \"1 0 0.2\""},
        {"speed", "slider number 7.5"},
        {"show", "bool boolean true"},
        {"hide", "bool boolean false"},
        {"mode", "combo string \"fast\""},
        {"rings", "combo number 2"},
        {"count", "textinput number 12"},
        {"caption", "textinput string \"你好 \\\"wall\\\"\""},
        {"picture", "file string \"\""},
        {"folder", "directory string \"\""},
    };
    for (auto& c : cases) {
        // Builds an expression that looks the property up in the first recorded call, for example
        // calls[0][1]['tint'], and describes it in the form used in the table.
        std::string code = std::string("(function (p) { return p.type + ' ' + typeof p.value + ' ' + JSON.stringify(p.value); })"
                                       "(calls[0][1]['") + c.key + "'])";
        EXPECT_EQ(Evaluate(code), c.seen) << c.key;
    }
    // The rest of each declaration comes as written, and nothing else comes.
    EXPECT_EQ(Evaluate("Object.keys(calls[0][1]).sort().join(',')"), "bytes,caption,count,folder,hide,mode,picture,rings,show,speed,tint");
    EXPECT_EQ(Evaluate("calls[0][1].tint.text + ' ' + calls[0][1].tint.order"), "Tint 0");
    EXPECT_EQ(Evaluate("[calls[0][1].speed.min, calls[0][1].speed.max, calls[0][1].speed.step].join(' ')"), "1 10 0.5");
    EXPECT_EQ(Evaluate("calls[0][1].mode.options.map(function (o) { return o.label; }).join(',')"), "Fast,Slow");
    // The general properties are the second call. 30 is the cap in force as long as no test has
    // left another one behind.
    EXPECT_EQ(Evaluate("JSON.stringify(calls[1][1])"), "{\"fps\":30}");
    EXPECT_EQ(Evaluate("String(errors)"), "0");
}

TEST_F(HostApi, AListenerDefinedLaterThanTheHostScriptStillGetsOneCallOfEach) {
    // A top-level `let` or `const` makes no property on the window, unlike `var`, so a host that
    // looks only at window.wallpaperPropertyListener would miss those two. A non-configurable
    // window property of that name would even make their scripts fail with a SyntaxError; `ran`
    // would then stay false and Show would fail.
    struct Case { const char* name; const char* when; } cases[] = {
        {"Inline", kInline},
        {"DomReady", "document.addEventListener('DOMContentLoaded', function () { window.wallpaperPropertyListener = makeListener(); });"},
        {"OnLoad", kOnLoad},
        {"OnLoadProperty", "window.onload = function () { window.wallpaperPropertyListener = makeListener(); };"},
        // Declared by the page's own script rather than assigned to the window.
        {"Var", "var wallpaperPropertyListener = makeListener();"},
        {"Let", "let wallpaperPropertyListener = makeListener();"},
        {"Const", "const wallpaperPropertyListener = makeListener();"},
    };
    const std::string project = R"({"general":{"properties":{"level":{"type":"slider","value":4}}}})";
    for (auto& c : cases) {
        ASSERT_TRUE(Show(std::string("When") + c.name, RecorderPage(c.when), project)) << c.name;
        EXPECT_EQ(CallsAfterDelivery(), "user,general") << c.name;
        // The value shows that the call carried this project's properties and not merely an empty
        // object.
        EXPECT_EQ(Evaluate("String(calls[0][1].level.value)"), "4") << c.name;
    }
    // A page without a listener is left alone.
    ASSERT_TRUE(Show("NoListener", RecorderPage(""), project));
    // There is nothing to wait for when no call is expected, so a fixed time passes before the
    // count is read. The error count shows that the host did not try to call a listener that is
    // not there.
    PumpMessages(500);
    EXPECT_EQ(Evaluate("String(calls.length) + ' ' + errors"), "0 0");
}

// A page that lays itself out around its pictures measures them in its handler.
const char kMeasuresItsPicture[] = R"(
window.measured = [];
function measuringListener(name) {
  return {
    applyUserProperties: function (p) {
      var picture = document.getElementById('picture');
      measured.push(name + ' ' + document.readyState + ' ' + picture.naturalWidth + 'x' + picture.naturalHeight +
                    ' ' + Math.round(picture.getBoundingClientRect().width) + ' ' + Object.keys(p).length);
    }
  };
}
window.wallpaperPropertyListener = measuringListener('first');
window.addEventListener('load', function () {
  setTimeout(function () {
    window.wallpaperPropertyListener = measuringListener('later');
    window.seenAtAssignment = measured.length;
    window.wallpaperPropertyListener = window.wallpaperPropertyListener;  // the same one again
  }, 300);
});
)";

TEST_F(HostApi, PropertiesComeOnceThePicturesHaveLoadedAndAgainToAListenerAssignedLater) {
    // A picture large enough to be still on its way when the document is parsed.
    const std::string folder = Weidong() + "\\Measures";
    // Show writes only index.html and project.json, so the picture must be in the folder before
    // the page is loaded.
    MakeDirectories(folder);
    // The 3 << 20 characters, 3 MiB, lie in an XML comment: they make the file slow to load
    // without changing the drawing, which stays 123 by 45. The page's script follows the img
    // element and assigns its listener without waiting for the picture.
    std::string picture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="123" height="45"><!--)" +
                          std::string(3 << 20, 'x') + R"(--><rect width="123" height="45" fill="red"/></svg>)";
    ASSERT_TRUE(WriteFileBytes(folder + "\\picture.svg", picture));
    const std::string page = std::string(R"(<!DOCTYPE html><html><body style="margin:0;background:#333">)"
                                         R"(<img id="picture" src="picture.svg"><script>)") +
                             kMeasuresItsPicture + "window.ran = true;</script></body></html>";
    const std::string project = R"({"general":{"properties":{"a":{"type":"bool","value":true},"b":{"type":"slider","value":3}}}})";
    ASSERT_TRUE(Show("Measures", page, project));
    // The second listener is assigned 300 ms after the load event, so Show can return before it
    // exists. Assigning the same listener again must add no third entry, which the comparison of
    // the whole list checks after a further wait.
    ASSERT_TRUE(WaitUntil([] { return Evaluate("String(measured.length >= 2)") == "true"; }, 10000, 50))
        << Evaluate("measured.join('|')");
    PumpMessages(500);  // nothing more arrives
    EXPECT_EQ(Evaluate("measured.join('|')"), "first complete 123x45 123 2|later complete 123x45 123 2");
    // The page noted the length of the list in the statement right after the assignment. 2
    // therefore means that the call was made within the assignment itself; a call posted for later
    // would have left 1 there.
    EXPECT_EQ(Evaluate("String(seenAtAssignment)"), "2") << "the later listener was not called as it was assigned";
}

TEST_F(HostApi, ApplyGeneralPropertiesGivesTheFrameCapThePageIsDrawnAt) {
    // The cap outlives the page and TearDown does not set it back. The list ends with 30 because
    // the test of the property types expects that value; another last entry would make the tests
    // depend on their order.
    struct Case { int cap; const char* seen; } cases[] = {{12, "{\"fps\":12}"}, {60, "{\"fps\":60}"}, {30, "{\"fps\":30}"}};
    for (auto& c : cases) {
        // The bridge answers with the cap it took, so a value it had limited would fail here and
        // not later as a puzzling number in the page.
        ASSERT_EQ(lv::bridge::lvbSetFrameRate(c.cap), c.cap);
        ASSERT_TRUE(Show("Fps" + std::to_string(c.cap), RecorderPage(kInline), std::nullopt)) << c.cap;
        EXPECT_EQ(CallsAfterDelivery(), "user,general") << c.cap;
        EXPECT_EQ(Evaluate("JSON.stringify(calls[1][1])"), c.seen) << c.cap;
    }
}

TEST_F(HostApi, AMissingOrBrokenProjectGivesAnEmptyObjectAndThePageRuns) {
    // The folder's parent holds properties: they are not the page's.
    ASSERT_TRUE(WriteFileBytes(Weidong() + "\\project.json", R"({"general":{"properties":{"x":{"type":"bool","value":true}}}})"));
    // "Missing" has no file, while "Empty" has one of zero bytes. "Binary" passes its length
    // because the text holds a zero byte, at which the plain constructor would stop: four escaped
    // bytes and the seven letters make 11.
    struct Case { const char* name; std::optional<std::string> project; } cases[] = {
        {"Missing", std::nullopt},
        {"NotJson", std::string("{\"general\": {\"properties\": {\"a\": ")},
        {"Empty", std::string("")},
        {"NoProperties", std::string(R"({"title" : "t", "general" : {}})")},
        {"PropertiesNotAnObject", std::string(R"({"general":{"properties":[1,2,3]}})")},
        {"Binary", std::string("\xff\xfe\x00\x01garbage", 11)},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(Show(std::string("Project") + c.name, RecorderPage(kInline), c.project)) << c.name;
        EXPECT_EQ(CallsAfterDelivery(), "user,general") << c.name;
        // Also proves that the search for a project stays in the page's own folder: had the
        // parent's file been used, `x` would show up here.
        EXPECT_EQ(Evaluate("JSON.stringify(calls[0][1])"), "{}") << c.name;
        EXPECT_EQ(Evaluate("String(errors)"), "0") << c.name;
    }
    // Takes the parent's file away again, so that the folders of later tests do not lie below a
    // project of their own kind.
    DeleteFileA((Weidong() + "\\project.json").c_str());
}

// What pages ask for files and media with: there, never calling back, and the host's
// own entry out of the page's reach.
const char kAsksForFiles[] = R"(
window.answered = 0;
var listener = makeListener();
listener.userDirectoryFilesAddedOrChanged = function () { answered++; };
window.wallpaperPropertyListener = listener;
wallpaperRequestRandomFileForProperty('picture', function () { answered++; });
['Status', 'Properties', 'Thumbnail', 'Playback', 'Timeline'].forEach(function (n) {
  window['wallpaperRegisterMedia' + n + 'Listener'](function () { answered++; });
});
)";

TEST_F(HostApi, FileAndMediaRequestsAreThereAndNeverAnswered) {
    const std::string project = R"({"general":{"properties":{"picture":{"type":"file","value":"C:\\a.png"},)"
                                R"("photos":{"type":"directory","mode":"fetchall","value":"D:\\photos"}}}})";
    // `when` is empty because the extra script assigns the listener itself, after adding a method
    // to it. Were one of the request functions absent, calling it would throw, `ran` would stay
    // unset and this line would fail.
    ASSERT_TRUE(Show("AsksForFiles", RecorderPage("", kAsksForFiles), project));
    EXPECT_EQ(CallsAfterDelivery(), "user,general");
    PumpMessages(1000);
    EXPECT_EQ(Evaluate("answered + ' ' + errors"), "0 0");
    // Only the separator is left when both paths have been blanked.
    EXPECT_EQ(Evaluate("calls[0][1].picture.value + '|' + calls[0][1].photos.value"), "|");
    // The page tries to overwrite and then delete the host's object. In non-strict script both
    // attempts fail silently on a read-only, non-configurable property, so the entry is still
    // there afterwards; had either worked, reading `levels` would throw or give another type.
    EXPECT_EQ(Evaluate("(function () { window.__lumivaneHost = null; delete window.__lumivaneHost; "
                       "return typeof window.__lumivaneHost.levels; })()"),
              "function");
}

TEST_F(HostApi, TheGridSampleDrawsItsGridInTheColoursItsProjectDeclares) {
    const std::string sample = SourceDirectory() + "\\samples\\grid";
    ASSERT_TRUE(FileExists(sample + "\\project.json"));
    std::string declared = ReadFileBytes(sample + "\\project.json");
    // The sample as shipped, and a copy whose project declares other colours and still circles.
    std::string other = declared;
    // The last one: the shape's options come before its value.
    auto replace = [&](const std::string& from, const std::string& to) {
        // The text must match the sample's project.json to the space. A changed sample fails here
        // by name instead of leaving a copy that silently equals the original.
        size_t at = other.rfind(from);
        ASSERT_NE(at, std::string::npos) << from;
        other.replace(at, from.size(), to);
    };
    // The colours the screen is compared with further down are these fractions times 255, rounded:
    // 0.04 0.06 0.14 gives 10, 15, 36, and 0.8 0.1 0.1 gives 204, 26, 26. A change of a colour
    // here needs the same change there.
    replace("\"0.04 0.06 0.14\"", "\"1 1 1\"");
    replace("\"0.16 0.72 0.94\"", "\"0.8 0.1 0.1\"");
    replace("\"0.98 0.62 0.12\"", "\"0.1 0.6 0.2\"");
    replace("\"value\" : \"square\"", "\"value\" : \"circle\"");
    replace("\"value\" : true", "\"value\" : false");
    // Circles that do not pulse are 52 pixels across: a square's corner point lies outside them.
    struct Case { const char* folder; std::string project; COLORREF background, square, accent; bool circles; } cases[] = {
        {"grid", declared, RGB(10, 15, 36), RGB(41, 184, 240), RGB(250, 158, 31), false},
        {"grid-other", other, RGB(255, 255, 255), RGB(204, 26, 26), RGB(26, 153, 51), true},
    };
    for (auto& c : cases) {
        CopyTree(sample, Weidong() + "\\" + c.folder);
        // Written after the copy, since CopyTree brings the sample's own project.json along.
        ASSERT_TRUE(WriteFileBytes(Weidong() + "\\" + c.folder + "\\project.json", c.project));
        lvtest::Web().Load(c.folder);
        // Cells of 80 pixels from the top left, checkered; right of the icon column.
        const POINT square{5 * 80 + 40, 80 + 40}, accent{6 * 80 + 40, 80 + 40}, corner{6 * 80 + 3, 2 * 80 + 3};
        // 25 pixels right of and below the middle of a cell, about 35 pixels away from it. A
        // circle 52 across reaches only 26 pixels, so the background shows here, while a square of
        // that width would still cover the point. `corner` lies 3 pixels inside its cell, where
        // neither shape reaches.
        const POINT round{square.x + 25, square.y + 25};
        // All points must match in the same look at the screen. The result is kept and not
        // asserted at once, so that the screenshot is saved for a failed run as well.
        bool drawn = WaitUntil([&] {
            return ColourNear(ScreenPixel(square.x, square.y), c.square, 16) &&
                   ColourNear(ScreenPixel(accent.x, accent.y), c.accent, 16) &&
                   ColourNear(ScreenPixel(corner.x, corner.y), c.background, 16) &&
                   (!c.circles || ColourNear(ScreenPixel(round.x, round.y), c.background, 16));
        }, 20000, 50);
        PumpMessages(500);
        SaveScreenshot(std::string("host-api-") + c.folder);
        EXPECT_TRUE(drawn) << c.folder << ": square " << std::hex << ScreenPixel(square.x, square.y) << " accent "
                           << ScreenPixel(accent.x, accent.y) << " corner " << ScreenPixel(corner.x, corner.y)
                           << " beside a circle " << ScreenPixel(round.x, round.y);
    }
}

// The two ways a wallpaper goes out of sight: the program standing it aside (nobody can
// see it) and its window hidden (the program's own pause).
struct PauseWay {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // True puts the wallpaper out of sight by this way and false undoes it. Tests also pick the
    // ways by index: 0 is standing aside, 1 the hidden window.
    void (*pause)(bool paused);
};
const PauseWay kPauseWays[] = {
    {"StandingAside", [](bool paused) { lvtest::Web().SetStandingAside(paused); }},
    {"WindowHidden", [](bool paused) { ShowWindow(lvtest::CurrentHost().window(), paused ? SW_HIDE : SW_SHOWNA); }},
};

TEST_F(HostApi, SetPausedFollowsTheWallpaperStandingAsideAndShowingAgain) {
    // Gives the arguments of the setPaused calls in order: empty before the first, then "true",
    // then "true,false". A repeated call would show as "true,true".
    auto paused = [] { return Evaluate("calls.filter(function (c) { return c[0] === 'paused'; }).map(function (c) { return c[1]; }).join(',')"); };
    for (const PauseWay& way : kPauseWays) {
        ASSERT_TRUE(Show(std::string("Pausing") + way.name, RecorderPage(kInline), std::nullopt)) << way.name;
        ASSERT_EQ(CallsAfterDelivery(), "user,general") << way.name;
        way.pause(true);
        EXPECT_TRUE(WaitUntil([&] { return paused() == "true"; }, 5000, 50)) << way.name << ": " << paused();
        way.pause(false);
        EXPECT_TRUE(WaitUntil([&] { return paused() == "true,false"; }, 5000, 50)) << way.name << ": " << paused();
        PumpMessages(500);
        EXPECT_EQ(paused(), "true,false") << way.name << ": one call for each change";
    }
    // Both at once: the page shows again only when neither holds.
    ASSERT_TRUE(Show("PausingBoth", RecorderPage(kInline), std::nullopt));
    ASSERT_EQ(CallsAfterDelivery(), "user,general");
    // The two ways overlap here: the window is hidden, the program stands the wallpaper aside, and
    // then the window returns while the other reason still holds. The list must stay at a single
    // "true", which also shows that the second reason caused no second call.
    kPauseWays[1].pause(true);
    EXPECT_TRUE(WaitUntil([&] { return paused() == "true"; }, 5000, 50)) << paused();
    kPauseWays[0].pause(true);
    kPauseWays[1].pause(false);
    PumpMessages(1000);  // the window's return is seen
    EXPECT_EQ(paused(), "true") << "resumed while it stood aside";
    kPauseWays[0].pause(false);
    EXPECT_TRUE(WaitUntil([&] { return paused() == "true,false"; }, 5000, 50)) << paused();
}

TEST_F(HostApi, APageLoadedWhileHiddenStartsPausedAndItsLaterReloadDoesNot) {
    // Like the recorder's list of names, but with each setPaused call shown by its argument, so
    // its place among the others can be checked: "user,general,true".
    auto calls = [] { return Evaluate("calls.map(function (c) { return c[0] === 'paused' ? String(c[1]) : c[0]; }).join(',')"); };
    ASSERT_TRUE(Show("BeforeHiding", RecorderPage(kInline), std::nullopt));
    ASSERT_EQ(CallsAfterDelivery(), "user,general") << "the wallpaper shows";
    kPauseWays[1].pause(true);
    ASSERT_TRUE(WaitUntil([&] { return calls() == "user,general,true"; }, 5000, 50)) << "the hidden window is seen";
    // Another site, so perhaps another renderer: it too gets its own properties.
    ASSERT_TRUE(Show("LoadedHidden", RecorderPage(kInline), std::string(R"({"general":{"properties":{"level":{"type":"slider","value":4}}}})")));
    // The new page had no change of state to see, as the window was hidden before it loaded. It
    // still has to be told, and only after it has its properties.
    EXPECT_TRUE(WaitUntil([&] { return calls() == "user,general,true"; }, 5000, 50)) << calls();
    EXPECT_EQ(Evaluate("JSON.stringify(calls[0][1])"), R"({"level":{"type":"slider","value":4}})");
    kPauseWays[1].pause(false);
    EXPECT_TRUE(WaitUntil([&] { return calls() == "user,general,true,false"; }, 5000, 50)) << calls();
    // Clearing `ran` in the same expression keeps the document that is about to go from satisfying
    // the wait below.
    Evaluate("window.ran = false, location.reload()");
    ASSERT_TRUE(WaitUntil([] { return Evaluate("String(window.ran === true && document.readyState === 'complete')") == "true"; },
                          20000, 50));
    // A page that loads in sight gets no setPaused call at all, not even one with false.
    EXPECT_EQ(CallsAfterDelivery(), "user,general") << "the reloaded page was told it is paused";
}

// A page that draws at the cursor and counts what the mouse does.
const char kPointerPage[] = R"PAGE(<!DOCTYPE html><html><body style="margin:0;overflow:hidden;background:rgb(20,20,30)">
<canvas id="c"></canvas><script>
var c = document.getElementById('c');
c.width = innerWidth; c.height = innerHeight;
var g = c.getContext('2d');
window.seen = { moves: 0, downs: 0, ups: 0, clicks: 0, doubles: 0, wheel: 0, x: -1, y: -1, buttons: '' };
addEventListener('mousemove', function (e) {
  seen.moves++; seen.x = e.clientX; seen.y = e.clientY;
  g.fillStyle = 'rgb(255,0,200)'; g.fillRect(e.clientX - 10, e.clientY - 10, 20, 20);
});
addEventListener('mousedown', function (e) { seen.downs++; seen.buttons += e.button; });
addEventListener('mouseup', function () { seen.ups++; });
addEventListener('click', function (e) { seen.clicks++; seen.x = e.clientX; seen.y = e.clientY; });
addEventListener('dblclick', function () { seen.doubles++; });
addEventListener('wheel', function (e) { seen.wheel += e.deltaY; });
window.ran = true;
</script></body></html>)PAGE";

// Sends one mouse event through the system's input, so it takes the same way as a real mouse. `x`
// and `y` count only with MOUSEEVENTF_ABSOLUTE; `data` is the turn of the wheel.
void SendMouseInput(DWORD flags, int x = 0, int y = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute positions run over 65536 steps across the primary screen. Half the divisor is
        // added to round to the nearest step: on a screen 1024 wide, x = 700 gives (45875200 +
        // 512) / 1024 = 44800. On other widths the cursor may still land a pixel off, so the tests
        // compare with GetCursorPos and not with the point they sent.
        input.mi.dx = (x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
        input.mi.dy = (y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
    }
    SendInput(1, &input, sizeof input);
}
void MoveMouse(POINT p) { SendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p.x, p.y); }
// Button events carry no position and act where the cursor is, so the move must come first. Two
// calls in quick succession at one point make a double-click.
void ClickMouse(POINT p) {
    MoveMouse(p);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    SendMouseInput(MOUSEEVENTF_LEFTUP);
}

// The stand-in's icon view: in the icon worker once the desktop is split, else in Progman.
HWND ShellIconView() {
    // The inner loop passes the last window found back to FindWindowExA to walk through all
    // top-level windows of the class, because there can be several WorkerW windows and only one
    // holds the icons. The result is null when none does.
    for (const char* desktopClass : {"WorkerW", "Progman"}) {
        for (HWND top = nullptr; (top = FindWindowExA(nullptr, top, desktopClass, nullptr)) != nullptr;) {
            if (HWND view = FindWindowExA(top, nullptr, "SHELLDLL_DefView", nullptr)) return view;
        }
    }
    return nullptr;
}

int IconProperty(HWND iconView, const char* name) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(iconView, name)));
}

// A window of another program over the desktop, counting the clicks it gets.
struct CoveringWindow {
    static LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_LBUTTONDOWN) ++clicks;
        return DefWindowProcA(w, m, wp, lp);
    }
    // Topmost, so that it lies above the host and the desktop. The pumping gives it time to appear
    // before the mouse is sent to it.
    explicit CoveringWindow(const RECT& r) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Procedure;
        wc.lpszClassName = "Lumivane.HostApiCover";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&wc);
        window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "cover", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        PumpMessages(300);
    }
    ~CoveringWindow() {
        DestroyWindow(window);
        PumpMessages(300);
    }
    HWND window;
    // Static because the window procedure has no object to count in. It is not reset, so a second
    // covering window would go on from the first one's count.
    static inline int clicks = 0;
};

TEST_F(HostApi, TheMouseOverTheDesktopReachesThePageAndTheIconsStillTakeIt) {
    ASSERT_TRUE(Show("Pointer", kPointerPage, std::nullopt));
    ASSERT_TRUE(lvtest::Web().PageMouseRuns());
    const HWND iconView = ShellIconView();
    ASSERT_NE(iconView, nullptr);
    // Reads one counter of the page by its name; text that is no number counts as 0.
    auto seen = [](const char* what) { return std::atoi(Evaluate(std::string("String(seen.") + what + ")").c_str()); };
    auto at = [] { return Evaluate("seen.x + ',' + seen.y"); };
    auto cursor = [] {
        POINT p{};
        GetCursorPos(&p);
        return std::to_string(p.x) + "," + std::to_string(p.y);
    };

    // Over the empty desktop: the page follows the cursor in its own pixels and draws there.
    const POINT empty{700, 450};
    MoveMouse(empty);
    // The page's own coordinates equal the screen's only because the page begins at the top left
    // corner of the primary screen.
    ASSERT_TRUE(WaitUntil([&] { return at() == cursor(); }, 5000, 50)) << at() << " against the cursor at " << cursor();
    EXPECT_TRUE(lv::PointOverWallpaper(empty, lvtest::Web().browserWindow()));
    EXPECT_TRUE(WaitUntil([&] { return ColourNear(ScreenPixel(empty.x, empty.y), RGB(255, 0, 200), 40); }, 5000, 50))
        << std::hex << ScreenPixel(empty.x, empty.y);
    SaveScreenshot("host-api-mouse-drawn");
    ClickMouse(empty);
    EXPECT_TRUE(WaitUntil([&] { return seen("clicks") == 1; }, 5000, 50)) << seen("clicks");
    EXPECT_EQ(seen("downs"), 1);
    EXPECT_EQ(seen("ups"), 1);

    // Many moves within a frame or two come as fewer moves, ending where the cursor is.
    const int movesBefore = seen("moves");
    constexpr int kBurst = 60;
    // Each step goes 4 pixels right and 1 down, so the burst ends at 940, 510. Nothing is pumped
    // in between, which lets the moves pile up.
    for (int i = 1; i <= kBurst; ++i) MoveMouse(POINT{empty.x + i * 4, empty.y + i});
    ASSERT_TRUE(WaitUntil([&] { return at() == cursor(); }, 5000, 50)) << at() << " against " << cursor();
    PumpMessages(200);
    const int burstMoves = seen("moves") - movesBefore;
    std::printf("%d moves of the mouse reached the page as %d\n", kBurst, burstMoves);
    // At most 30 of the 60 moves may arrive, which shows they are gathered; at least one must, or
    // the new position could not have been seen.
    EXPECT_LE(burstMoves, kBurst / 2);
    EXPECT_GE(burstMoves, 1);

    // The wheel, turned towards the user: the page scrolls down.
    SendMouseInput(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
    // A turn towards the user is negative for Windows but gives a positive deltaY in the page. The
    // cast keeps the bits of the negative number, as mouseData is unsigned.
    EXPECT_TRUE(WaitUntil([&] { return seen("wheel") > 0; }, 5000, 50)) << seen("wheel");

    // An icon under a click is still selected, and a double-click still opens it; the page
    // sees both.
    const POINT second = desktopshell::IconPictureMiddle(1);
    ClickMouse(second);
    // The property counts from 1, so the icon with index 1 reads as 2, and 0 is left for no
    // selection.
    EXPECT_TRUE(WaitUntil([&] { return IconProperty(iconView, desktopshell::kSelectedIconProperty) == 2; }, 5000, 50))
        << "the clicked icon was not selected";
    EXPECT_TRUE(WaitUntil([&] { return seen("clicks") == 2; }, 5000, 50)) << seen("clicks");
    PumpMessages(300);
    SaveScreenshot("host-api-mouse-icon-selected");
    const POINT third = desktopshell::IconPictureMiddle(2);
    ClickMouse(third);
    ClickMouse(third);
    EXPECT_TRUE(WaitUntil([&] { return IconProperty(iconView, desktopshell::kOpenedIconsProperty) == 1; }, 5000, 50))
        << "the double-clicked icon was not opened";
    EXPECT_EQ(IconProperty(iconView, desktopshell::kSelectedIconProperty), 3);
    EXPECT_TRUE(WaitUntil([&] { return seen("doubles") == 1; }, 5000, 50)) << seen("doubles");
    // One click on the empty desktop, one on the second icon and two from the double-click, which
    // the page counts as two clicks besides its one dblclick.
    EXPECT_EQ(seen("clicks"), 4);

    // A window over the desktop takes the mouse; the page gets none of it.
    const std::string before = Evaluate("JSON.stringify(seen)");
    {
        CoveringWindow cover(RECT{600, 300, 1000, 650});
        const POINT over{800, 500};
        EXPECT_FALSE(lv::PointOverWallpaper(over, lvtest::Web().browserWindow()));
        MoveMouse(over);
        ClickMouse(POINT{810, 510});
        SendMouseInput(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA);
        // Waiting for the window's own click proves that the input has been delivered. Without
        // that, an unchanged page might only mean that the events were still on their way.
        EXPECT_TRUE(WaitUntil([] { return CoveringWindow::clicks == 1; }, 5000, 50)) << "the window got no click";
        SaveScreenshot("host-api-mouse-covered");
        PumpMessages(500);
        // The whole record is compared, so moves and wheel turns count here as well as clicks.
        EXPECT_EQ(Evaluate("JSON.stringify(seen)"), before) << "the page got the mouse over another window";
    }

    // With the wallpaper's window hidden the page gets nothing either.
    ShowWindow(lvtest::CurrentHost().window(), SW_HIDE);
    EXPECT_FALSE(lv::PointOverWallpaper(empty, lvtest::Web().browserWindow()));
    ClickMouse(empty);
    // The click must be dealt with while the window is still hidden. Showing the window straight
    // away could let it arrive at a visible page.
    PumpMessages(300);
    ShowWindow(lvtest::CurrentHost().window(), SW_SHOWNA);
    PumpMessages(500);
    EXPECT_EQ(seen("clicks"), 4) << "a click reached the page while its window was hidden";

    // Standing aside, the page gets nothing; back, it gets the mouse again.
    lvtest::Web().SetStandingAside(true);
    EXPECT_FALSE(lvtest::Web().PageMouseRuns());
    ClickMouse(empty);
    PumpMessages(300);
    lvtest::Web().SetStandingAside(false);
    PumpMessages(500);
    EXPECT_EQ(seen("clicks"), 4) << "a click reached the page while it stood aside";
    // The total of 5 serves as a check on the clicks before: had one been held back and delivered
    // late, the count would go past it.
    ClickMouse(POINT{empty.x + 30, empty.y});
    EXPECT_TRUE(WaitUntil([&] { return seen("clicks") == 5; }, 5000, 50)) << seen("clicks");
    // Another page takes it away.
    lvtest::Web().ClearPage();
    EXPECT_FALSE(lvtest::Web().PageMouseRuns());
}

TEST_F(HostApi, TheFollowSampleShowsItsNamedPageAndItsLightGoesWhereTheMouseIs) {
    CopyTree(SourceDirectory() + "\\samples\\follow", Weidong() + "\\follow");
    lvtest::Web().Load("follow", "light.html");
    // `typeof` gives "undefined" for a name that does not exist yet, where reading it would throw.
    // The next wait is for the value, which may come later than the declaration, and its type
    // shows that it is a number and not text.
    ASSERT_TRUE(WaitUntil([] { return Evaluate("String(typeof rings)") == "number"; }, 20000, 50)) << "light.html does not run";
    EXPECT_TRUE(WaitUntil([] { return Evaluate("String(rings) + ' ' + typeof rings") == "2 number"; }, 5000, 50));
    // Two points, so that a light fixed in one place cannot pass.
    for (const POINT p : {POINT{900, 600}, POINT{400, 250}}) {
        MoveMouse(p);
        const bool lit = WaitUntil([&] {
            const COLORREF c = ScreenPixel(p.x, p.y);
            // A range and not one colour, since the light fades outwards: strong red and green
            // with less blue, a warm light.
            return GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 160;
        }, 10000, 50);
        SaveScreenshot("host-api-follow-sample");
        EXPECT_TRUE(lit) << p.x << "," << p.y << ": " << std::hex << ScreenPixel(p.x, p.y);
    }
}

// A page gets sound only when its project sets this flag; registering a callback is not enough, as
// the page in the last test but one shows.
const char kSoundProject[] = R"({"general":{"supportsaudioprocessing":true}})";

// Callbacks a second over about three seconds, by the page's own clock. The reading
// travels behind the levels sent before it, so a stall of the page delays both alike.
double CallbackRate(const std::function<std::string(const std::string&)>& evaluate) {
    // Count and start time are set in one expression, so no callback can fall between them.
    evaluate("audio.count = 0, audio.since = performance.now()");
    PumpMessages(3000);
    const std::string reading = evaluate("audio.count + ' ' + (performance.now() - audio.since)");
    double count = 0, span = 0;
    // If the reading cannot be parsed, both numbers stay 0 and so does the rate, which then fails
    // the caller's comparison. As an example, 90 callbacks in 3010 ms make 29.9 a second.
    std::sscanf(reading.c_str(), "%lf %lf", &count, &span);
    const double rate = span > 0 ? count * 1000.0 / span : 0;
    std::printf("sound levels: %.0f callbacks in %.0f ms, %.2f a second\n", count, span, rate);
    return rate;
}

TEST_F(HostApi, ALeftOnlySineReachesTheLeftBandsAtItsOwnBandThirtyTimesASecond) {
    UseSoundSource(2, 440, 0);
    // The counter runs on through all tests, so only the difference says how many captures this
    // page started.
    const int before = Sound().capturesStarted;
    ASSERT_TRUE(Show("Sound", RecorderPage(kInline, kAudioRecorder), std::string(kSoundProject)));
    ASSERT_TRUE(WaitUntil([] { return Evaluate("String(audio.count > 5)") == "true"; }, 10000, 50)) << "no levels came";
    EXPECT_EQ(Sound().capturesStarted, before + 1);
    EXPECT_EQ(Sound().runningSource, 2);
    const double rate = CallbackRate(Evaluate);
    EXPECT_NEAR(rate, 30.0, 3.0);
    EXPECT_EQ(Evaluate("String(audio.latest.length)"), "128");
    // The band holding 440 Hz: 64 bands from 20 Hz to 16 kHz, logarithmically spaced.
    EXPECT_EQ(Evaluate("(function (a) { var b = 0; for (var i = 1; i < 64; i++) if (a[i] > a[b]) b = i; return String(b); })(audio.latest)"),
              "29");
    // Band 29 follows from the spacing: 64 * ln(440 / 20) / ln(16000 / 20) is 64 * 3.091 / 6.685,
    // about 29.6, and the whole part is the index.
    EXPECT_GT(std::atof(Evaluate("String(audio.latest[29])").c_str()), 0.8);
    // The 128 levels are 64 for the left channel followed by 64 for the right, so the slice from
    // 64 on is the right channel, which plays nothing here.
    EXPECT_LT(std::atof(Evaluate("String(Math.max.apply(null, audio.latest.slice(64)))").c_str()), 0.02);

    // Going out of sight stops the capture; showing again starts it.
    for (const PauseWay& way : kPauseWays) {
        way.pause(true);
        EXPECT_TRUE(WaitUntil([] { return Sound().runningSource == -1; }, 5000, 50)) << way.name;
        way.pause(false);
        EXPECT_TRUE(WaitUntil([] { return Sound().runningSource == 2; }, 5000, 50)) << way.name;
        // Starts the count afresh, so that the callbacks waited for next come from the capture
        // that has just begun again.
        Evaluate("audio.count = 0");
        EXPECT_TRUE(WaitUntil([] { return Evaluate("String(audio.count > 5)") == "true"; }, 5000, 50)) << way.name;
    }
    // No levels while hidden (a frozen page could not count them).
    kPauseWays[1].pause(true);
    EXPECT_TRUE(WaitUntil([] { return Sound().runningSource == -1; }, 5000, 50));
    Evaluate("audio.count = 0");
    // At thirty a second about 21 callbacks would fall into this time. The count was cleared only
    // after the capture had been seen to stop, so levels from before do not disturb it.
    PumpMessages(700);
    EXPECT_EQ(Evaluate("String(audio.count)"), "0") << "levels came while the wallpaper was out of sight";
    kPauseWays[1].pause(false);
    EXPECT_TRUE(WaitUntil([] { return Evaluate("String(audio.count > 5)") == "true"; }, 5000, 50));

    // Another page ends it.
    lvtest::Web().ClearPage();
    EXPECT_TRUE(WaitUntil([] { return Sound().runningSource == -1; }, 5000, 50));
}

TEST_F(HostApi, WithoutALoopbackDeviceTheCallbacksGetZerosAtTheSameRate) {
    UseSoundSource(1);
    ASSERT_TRUE(Show("Silent", RecorderPage(kInline, kAudioRecorder), std::string(kSoundProject)));
    ASSERT_TRUE(WaitUntil([] { return Evaluate("String(audio.count > 5)") == "true"; }, 10000, 50)) << "no levels came";
    EXPECT_EQ(Sound().runningSource, 1);
    EXPECT_NEAR(CallbackRate(Evaluate), 30.0, 3.0);
    // All 128 levels are there and the largest is 0, so pages need no special case for a machine
    // without loopback.
    EXPECT_EQ(Evaluate("String(audio.latest.length) + ' ' + Math.max.apply(null, audio.latest)"), "128 0");
}

// The real capture of what the system plays: levels from the loopback device where the
// system offers one (Windows), zeros at the same rate where it does not (Wine 8).
TEST_F(HostApi, TheSystemsOwnSoundComesAtTheSameRateWhetherOrNotItOffersLoopback) {
    UseSoundSource(0);
    ASSERT_TRUE(Show("System", RecorderPage(kInline, kAudioRecorder), std::string(kSoundProject)));
    ASSERT_TRUE(WaitUntil([] { return Evaluate("String(audio.count > 5)") == "true"; }, 10000, 50)) << "no levels came";
    // Read once and kept, since the same value decides further down whether the levels must be
    // zeros. With real capture they depend on what the system plays, so only their number is
    // checked.
    const int source = Sound().runningSource;
    std::printf("loopback capture of the default output: %s\n", source == 0 ? "offered" : "not offered (zeros)");
    EXPECT_TRUE(source == 0 || source == 1) << source;
    EXPECT_NEAR(CallbackRate(Evaluate), 30.0, 3.0);
    EXPECT_EQ(Evaluate("String(audio.latest.length)"), "128");
    if (source == 1) {
        EXPECT_EQ(Evaluate("String(Math.max.apply(null, audio.latest))"), "0");
    }
}

TEST_F(HostApi, APageThatDidNotAskForSoundNeverStartsACapture) {
    // Both channels get a tone, so a capture started by mistake would deliver levels that the page
    // could count.
    UseSoundSource(2, 440, 440);
    const int before = Sound().capturesStarted;
    ASSERT_TRUE(Show("Deaf", RecorderPage(kInline, kAudioRecorder), std::string(R"({"general":{"properties":{}}})")));
    PumpMessages(1500);
    EXPECT_EQ(Sound().capturesStarted, before);
    EXPECT_EQ(Sound().runningSource, -1);
    EXPECT_EQ(Evaluate("String(audio.count)"), "0");
}

TEST_F(HostApi, TheSpectrumSampleShowsTheSoundItIsGiven) {
    const std::string sample = SourceDirectory() + "\\samples\\spectrum";
    ASSERT_TRUE(FileExists(sample + "\\index.html"));
    CopyTree(sample, Weidong() + "\\spectrum");
    UseSoundSource(2, 440, 3000);
    lvtest::Web().Load("spectrum");
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The left bar of the band holding 440 Hz stands tall, left of the middle.
    const double gap = width / (2 * 64 + 8.0);
    // The bar of band 29 lies between 29 and 30 gaps left of the middle; half a gap back from its
    // outer edge is its centre. On a screen 1360 wide a gap is 10 pixels and x is 680 - 300 + 5 =
    // 385. The height, 0.36 of the screen, is one that only a tall bar reaches.
    const int x = static_cast<int>(width / 2 - 30 * gap + gap * 0.5), y = static_cast<int>(height * 0.72 * 0.5);
    // Looks for anything but the dark background, because the colour of the bar itself does not
    // matter.
    bool tall = WaitUntil([&] { return !ColourNear(ScreenPixel(x, y), RGB(5, 7, 15), 20); }, 20000, 50);
    PumpMessages(1000);
    SaveScreenshot("host-api-spectrum");
    EXPECT_TRUE(tall) << "the bar at " << x << "," << y << " stays dark";
}

}  // namespace
