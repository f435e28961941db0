// The program's side of the browser engine, checked call by call against a scripted
// bridge: wrapper rules, the start-up registration, the page operations and the
// answers of every operation of the event table.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

// Drives the program's browser wrappers and event operations against scripted bridge DLLs and
// judges them by the text log those DLLs keep. A typical test sets what the bridge will return,
// clears the logs, acts, and then counts or compares log lines, in which references are written in
// hexadecimal. Fire works in the other direction and calls the program's event operations as the
// engine would. Order matters: the first test needs a process without the runtime, and the
// BrowserEventsTest cases pass a pending wallpaper and a browser window on from one to the next.
template <typename F>
F Scripted(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

// A DLL that is not loaded reads as an empty log, so a check that something is absent means little
// unless the runtime is known to be loaded.
std::string Log(const char* dll = "libtransfer.dll") {
    auto log = Scripted<const char* (*)()>(dll, "ScriptedLog");
    return log ? log() : "";
}
void ClearLogs() {
    for (const char* dll : {"libtransfer.dll", "Installer32.dll"})
        if (auto clear = Scripted<void (*)()>(dll, "ScriptedClearLog")) clear();
}
// Matches substrings, so the entry decides how strict the count is: "elibNewClass" counts the
// registrations of all classes, while "elibNewClass 32003 ref 0\n" with its line end pins one
// exact line.
int Count(const std::string& log, const std::string& entry) {
    int n = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) ++n;
    return n;
}
// Unlike Log, the setters call the looked-up function without a null check, so the runtime must be
// loaded before they are used.
void SetText(const char* text) { Scripted<void (*)(const char*)>("libtransfer.dll", "ScriptedSetText")(text); }
void SetWindow(HWND window) { Scripted<void (*)(HWND)>("libtransfer.dll", "ScriptedSetWindow")(window); }
// Event arguments travel as 32-bit words, so the wrapper's address is squeezed into one. That
// keeps the whole pointer only in a 32-bit process.
uint32_t EngineWrapper(int classNumber, uint32_t reference) {
    auto make = Scripted<lvb_object* (*)(int, uint32_t)>("libtransfer.dll", "ScriptedWrapper");
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(make(classNumber, reference)));
}
// Fires an event operation; returns the bytes its callee left on the stack.
intptr_t Fire(int index, std::vector<uint32_t> words, intptr_t& answer) {
    auto fire = Scripted<intptr_t (*)(int, const uint32_t*, int, intptr_t*)>("libtransfer.dll", "ScriptedFire");
    return fire(index, words.data(), static_cast<int>(words.size()), &answer);
}

// Runs first: nothing has loaded the runtime yet in this process.
TEST(BrowserWrappers, ConstructionBeforeTheRuntimeIsLoadedLoadsItOnce) {
    // These are assertions, not expectations: if an earlier test had loaded the runtime, nothing
    // below could show who loaded it.
    ASSERT_FALSE(lv::BrowserRuntimeLoaded());
    ASSERT_EQ(GetModuleHandleA("libtransfer.dll"), nullptr);
    {
        lv::FrameObject first;
        lv::BrowserObject second;
    }
    EXPECT_TRUE(lv::BrowserRuntimeLoaded());
    std::string installer = Log("Installer32.dll");
    // Comparing the whole log, not counting, shows that the second constructor did not open the
    // installer again.
    EXPECT_EQ(installer, "OpenInstaller " + lv::RunDirectory() + "\\Cef3-Library libtransfer.dll\n");
    // Each wrapper registers its own class, holding nothing yet.
    EXPECT_EQ(Count(Log(), "elibNewClass 32003 ref 0\n"), 1);
    EXPECT_EQ(Count(Log(), "elibNewClass 32002 ref 0\n"), 1);
    // The count without a class number catches registrations of any other class.
    EXPECT_EQ(Count(Log(), "elibNewClass"), 2);

    ClearLogs();
    lv::InitBrowserRuntime();
    // The explicit call opens the installer once more although the constructors above have already
    // loaded the runtime. After it, constructing a wrapper no longer does, as the end of this test
    // checks.
    EXPECT_EQ(Count(Log("Installer32.dll"), "OpenInstaller"), 1);
    // Every class is known to the engine before any event can bring an object of it, each
    // by a type word of its own that names its class.
    auto type = Scripted<const void* (*)(int)>("libtransfer.dll", "ScriptedRegisteredType");
    // 32002 and 32003 are expected again here: the log was cleared, and start-up registers them
    // even though the two constructors did so before.
    const int classes[] = {32001, 32002, 32003, 32004, 32007, 32008, 32009, 32014, 32015};
    for (int number : classes) {
        EXPECT_EQ(Count(Log(), "elibNewClass " + std::to_string(number) + " ref 0\n"), 1) << number;
        // Must stop the test on null, because the next line reads through the pointer.
        ASSERT_NE(type(number), nullptr) << number;
        EXPECT_EQ(static_cast<const lv::WrapperType*>(type(number))->classNumber, number);
    }
    EXPECT_EQ(Count(Log(), "elibRelease"), 0) << "wrappers holding nothing give nothing back";

    ClearLogs();
    { lv::MenuModelObject later; }
    EXPECT_EQ(Log("Installer32.dll"), "") << "no further OpenInstaller after InitBrowserRuntime";
}

TEST(BrowserWrappers, OnlyAHeldReferenceIsReleasedAndOnlyOnce) {
    lv::InitBrowserRuntime();
    HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // GetBrowserObject finds a browser only for the window set here; with none set it returns a
    // null wrapper.
    SetWindow(window);
    ClearLogs();
    {
        lv::CommandLineObject a;
        lv::BrowserObject b;
        lv::FrameObject c;
        lv::RequestObject d;
        lv::ScriptContextObject e;
        lv::MenuParamsObject f;
        lv::MenuModelObject g;
        lv::AuthCallbackObject h;
        lv::FileDialogCallbackObject i;
        // Even an explicit AddRef on an empty wrapper must stay inside the program.
        g.AddRef();
    }
    EXPECT_EQ(Count(Log(), "elibRelease"), 0);
    EXPECT_EQ(Count(Log(), "elibAddRef"), 0);

    ClearLogs();
    {
        lv::BrowserObject held = lv::GetBrowserObject(window);
        ASSERT_FALSE(held.IsNull());
        held.AddRef();
        // Two wrappers go out of scope here, but the move leaves held empty, so only moved gives
        // reference 70 back.
        lv::BrowserObject moved = std::move(held);
        EXPECT_TRUE(held.IsNull());
    }
    EXPECT_EQ(Count(Log(), "elibAddRef 70 32002"), 1);
    EXPECT_EQ(Count(Log(), "elibRelease 70 32002"), 1);
    // The bridge is shared by all tests in the process, so it must forget the window before the
    // handle dies.
    SetWindow(nullptr);
    DestroyWindow(window);
}

TEST(BrowserWrappers, ANullWrapperMakesNoEngineCallAndGivesEmptyResults) {
    lv::InitBrowserRuntime();
    ClearLogs();
    lv::BrowserObject browser;
    // The null result is used on purpose: the frame calls below then test a null wrapper that came
    // from another null wrapper.
    lv::FrameObject frame = browser.GetMainFrame();
    EXPECT_TRUE(frame.IsNull());
    EXPECT_EQ(browser.GetWindowHandle(), nullptr);
    EXPECT_EQ(frame.GetURL(), "");
    frame.LoadURL("https://example.org/");
    lv::MenuModelObject menu;
    EXPECT_TRUE(menu.MmAddSubMenu(1, "sub").IsNull());
    lv::CommandLineObject commandLine;
    EXPECT_EQ(commandLine.GetCmdString(), "");
    commandLine.AddCmdAppendSwitch("x");
    lv::RequestObject request;
    EXPECT_EQ(request.GetRequestPostData(), "");
    std::string log = Log();
    for (const char* call : {"elibGetMainFrame", "elibGetWindowHandle", "elibGetURL", "elibLoadURL", "elibMmAddSubMenu",
                             "elibGetCmdString", "elibAddCmdAppendSwitch", "elibGetRequestPostData"})
        EXPECT_EQ(Count(log, call), 0) << call;
}

// calls is the number of engine calls one text fetch should take: 1 when the size query already
// says empty, otherwise 2.
struct TextCase {
    const char* text;
    int calls;
};

class TextResults : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextResults, AreFetchedInTwoCallsAndAnEmptyOneInOne) {
    lv::InitBrowserRuntime();
    SetText(GetParam().text);
    HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindow(window);
    // The temporary browser wrapper dies at the end of this statement while the frame stays
    // usable. The log is cleared afterwards so that only the GetURL calls are left in it.
    lv::FrameObject held = lv::GetBrowserObject(window).GetMainFrame();
    ASSERT_FALSE(held.IsNull());
    ClearLogs();
    EXPECT_EQ(held.GetURL(), GetParam().text);
    std::string log = Log();
    EXPECT_EQ(Count(log, "elibGetURL 90"), GetParam().calls) << log;
    EXPECT_EQ(Count(log, "elibGetURL 90 0\n"), 1) << "the first call asks for the size";
    if (GetParam().calls == 2) {
        // The second call passes the length in bytes plus one for the closing zero: "x" has size
        // 1, so the line must read "elibGetURL 90 2".
        std::string second = "elibGetURL 90 " + std::to_string(std::string(GetParam().text).size() + 1) + "\n";
        EXPECT_EQ(Count(log, second), 1) << log;
    }
    SetText("");
    SetWindow(nullptr);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextResults,
                         ::testing::Values(TextCase{"", 1}, TextCase{"x", 2},
                                           TextCase{"https://w1.lumivane.invalid/index.html", 2},
                                           TextCase{"壁纸 页面", 2}));

// The page operations and the events, in the order a run meets them.
class BrowserEventsTest : public ::testing::Test {
protected:
    // CloseAnswers inherits both suite hooks, so the surface is created and the browser started
    // again for that suite, after this one's window has been destroyed.
    static void SetUpTestSuite() {
        lv::InitBrowserRuntime();
        // One event object for the process, as the program has: the bridge keeps its address.
        lvtest::Web();
        surface_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        lvtest::Web().CreateBrowser(surface_, 300, 200);  // hands the event object to the bridge
    }
    static void TearDownTestSuite() { DestroyWindow(surface_); }
    static HWND surface_;
};
HWND BrowserEventsTest::surface_ = nullptr;

TEST_F(BrowserEventsTest, ABrowserIsCreatedWithTheSettingsRecord) {
    ClearLogs();
    lvtest::LogCapture logged;
    // The call in the suite's set-up may have been logged already; repeating it after ClearLogs
    // gives this test a log of its own.
    lvtest::Web().CreateBrowser(surface_, 300, 200);
    char expected[160];
    // No "帧率" in the test's Settings.ini: the engine is told the default 30.
    std::snprintf(expected, sizeof expected, "elibCreateBrowser '' %p 0 0 0 0 300 200\n", static_cast<void*>(surface_));
    // The settings and the frame rate reach the engine before the browser it starts with them.
    const std::string log = Log();
    const size_t created = log.find(expected);
    ASSERT_NE(created, std::string::npos) << log;
    // find returns npos, the largest value, when the line is missing, so these comparisons fail on
    // an absent call as well as on a late one.
    EXPECT_LT(log.find("elibBasisInterface\n"), created) << log;
    EXPECT_LT(log.find("lvbSetFrameRate 30\n"), created) << log;
    EXPECT_EQ(Count(log, "elibCreateBrowser"), 1) << log;
    std::snprintf(expected, sizeof expected, "browser starting on surface %p (300x200)", static_cast<void*>(surface_));
    EXPECT_TRUE(logged.Contains(expected)) << logged.Text();
    auto settings = Scripted<const lvb_settings* (*)()>("libtransfer.dll", "ScriptedSettings")();
    const std::string run = lv::RunDirectory();
    EXPECT_EQ(std::string(settings->cacheFolder), run + "\\Cache");
    EXPECT_EQ(std::string(settings->userDataFolder), run + "\\UserData");
    EXPECT_EQ(settings->reserved8, nullptr);
    EXPECT_EQ(settings->reserved12, nullptr);
    EXPECT_EQ(std::string(settings->locale), "zh-CN");
    EXPECT_EQ(settings->singleProcess, 1);
    EXPECT_EQ(std::string(settings->acceptLanguages), "zh-CN,zh");
    EXPECT_EQ(std::string(settings->companionProgram), run + "\\Pepper.exe");
    EXPECT_EQ(settings->reserved32, 0);
    auto events = Scripted<lvb_events* (*)()>("libtransfer.dll", "ScriptedEvents")();
    // Compares addresses, not contents: the bridge must hold the very object that later events are
    // fired at.
    EXPECT_EQ(events, lvtest::Web().events().raw());
}

TEST_F(BrowserEventsTest, PageOperationsBeforeTheBrowserIsReportedMakeNoEngineCall) {
    // Holds only until the test that reports a browser has run, so this one has to stay ahead of
    // it.
    ASSERT_EQ(lvtest::Web().browserWindow(), nullptr);
    ClearLogs();
    lvtest::Web().Load("Sea");
    lvtest::Web().ClearPage();  // also forgets Sea
    // Early stays pending when this test ends. The report test further down expects exactly that
    // wallpaper to be loaded.
    lvtest::Web().Load("Early");
    EXPECT_EQ(Log(), "");
}

// words is how many 32-bit arguments the operation takes off the stack. answer is ignored where
// answers is false, so the 0 in those rows means nothing.
struct EventCase {
    int index;
    int words;
    intptr_t answer;  // checked when the operation answers
    bool answers;
};

const EventCase kEvents[] = {
    {2, 0, 0, false},  {3, 5, 0, true},   {4, 3, 0, false},  {5, 3, 0, false},  {6, 2, 0, false},
    {7, 2, 0, false},  {8, 4, 0, false},  {11, 1, 0, true},  {13, 4, 0, false},
    {14, 2, 0, false}, {15, 4, 0, false}, {16, 4, 0, false}, {17, 4, 0, true},  {18, 2, 1, true},
    {19, 5, 0, true},  {20, 6, 0, false}, {21, 4, 0, false}, {22, 4, 0, false}, {23, 4, 0, true},
    {24, 2, 0, false}, {25, 2, 0, false}, {26, 2, 0, true},  {27, 9, -1, true}, {29, 2, 0, false},
    {30, 7, 0, true},  {31, 8, -1, true}, {32, 5, 0, true},  {33, 1, 0, false},
};

TEST_F(BrowserEventsTest, OperationsThatDoNothingTakeTheirWordsAndAnswer) {
    for (const EventCase& c : kEvents) {
        ClearLogs();
        // No row of the table expects 12345, so an operation that should answer but leaves the
        // variable untouched is caught.
        intptr_t answer = 12345;
        // All arguments are zero, so operations that receive objects get null ones here and must
        // cope with them.
        std::vector<uint32_t> words(c.words, 0);
        // With a callee that takes its own arguments off, one word too few or too many leaves 4
        // bytes of difference, and the result is no longer 0.
        EXPECT_EQ(Fire(c.index, words, answer), 0) << "operation " << c.index << " takes the wrong number of words";
        if (c.answers) {
            EXPECT_EQ(answer, c.answer) << "operation " << c.index;
        }
        EXPECT_EQ(Log(), "") << "operation " << c.index;
    }
}

// The user sees nothing of it; the log says the browser went and which one.
TEST_F(BrowserEventsTest, TheBrowserGoingAwayIsLogged) {
    HWND window = CreateWindowA("STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The reported browser answers with this window when asked for its handle, which is how the
    // log line can name it.
    SetWindow(window);
    lvtest::LogCapture logged;
    intptr_t answer;
    EXPECT_EQ(Fire(LVB_EVENT_BROWSER_GONE, {EngineWrapper(LVB_CLASS_BROWSER, 0x55)}, answer), 0);
    char handle[16];
    std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(window));
    EXPECT_TRUE(logged.Contains(std::string("OnBrowserGone: browser exited: the engine reports the browser of window ") +
                                handle + " gone"))
        << logged.Text();
    EXPECT_EQ(Count(Log(), "elibRelease 55"), 0) << "event arguments stay the engine's";
    SetWindow(nullptr);
    DestroyWindow(window);
}

TEST_F(BrowserEventsTest, TheCommandLineEventAddsBothSwitchesEachTime) {
    ClearLogs();
    intptr_t answer;
    uint32_t commandLine = EngineWrapper(LVB_CLASS_COMMAND_LINE, 0x11);
    EXPECT_EQ(Fire(LVB_EVENT_COMMAND_LINE, {commandLine}, answer), 0);
    EXPECT_EQ(Fire(LVB_EVENT_COMMAND_LINE, {commandLine}, answer), 0);
    const std::string once =
        "elibAddCmdAppendSwitch 11 enable-system-flash\nelibAddCmdAppendSwitchWithValue 11 --touch-events enabled\n";
    // Comparing the whole log fixes the order of the two switches and rules out a release of the
    // command line object. The second event adds both again, without remembering the first.
    EXPECT_EQ(Log(), once + once);
}

TEST_F(BrowserEventsTest, TheBrowserReportSetsBrowserWindowAndTheLastOneWins) {
    HWND first = CreateWindowA("STATIC", "first", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND second = CreateWindowA("STATIC", "second", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    intptr_t answer;
    SetWindow(first);
    ClearLogs();
    EXPECT_EQ(Fire(LVB_EVENT_BROWSER_CREATED, {EngineWrapper(LVB_CLASS_BROWSER, 0x21)}, answer), 0);
    EXPECT_EQ(lvtest::Web().browserWindow(), first);
    // The wallpaper asked for before the report is loaded now, and only it.
    std::string log = Log();
    EXPECT_EQ(Count(log, "elibGetWindowHandle 21\n"), 1) << log;
    EXPECT_EQ(Count(log, "elibLoadURL"), 1) << log;
    // Early was asked for in an earlier test, so this one depends on running after it in the same
    // process.
    EXPECT_NE(log.find("/Early/index.html'"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "elibRelease 21"), 0) << "event arguments stay the engine's";

    SetWindow(second);
    ClearLogs();
    EXPECT_EQ(Fire(LVB_EVENT_BROWSER_CREATED, {EngineWrapper(LVB_CLASS_BROWSER, 0x22)}, answer), 0);
    EXPECT_EQ(lvtest::Web().browserWindow(), second);
    EXPECT_EQ(Count(Log(), "elibLoadURL"), 0) << "a pending wallpaper is loaded once";
    // Only first is destroyed. second stays alive because it is now the browser window the next
    // test works with.
    DestroyWindow(first);
}

TEST_F(BrowserEventsTest, LoadingAWallpaperLoadsItsEncodedFileAddressIntoTheMainFrame) {
    // Relies on the window left by the report test; without one, Load would only remember the name
    // and make no call.
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    SetWindow(lvtest::Web().browserWindow());
    std::string folder = lv::RunDirectory() + "\\weidong";
    // The expected file address uses forward slashes, while RunDirectory gives a Windows path.
    for (char& c : folder) if (c == '\\') c = '/';
    ClearLogs();
    lvtest::Web().Load("My Sea");
    char handle[16];
    // The bridge logs window handles as bare hexadecimal, so this uses %x where the program's own
    // log lines are matched with %p.
    wsprintfA(handle, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(lvtest::Web().browserWindow())));
    // One load, of the encoded address, into the main frame of the reported browser;
    // each reference the engine handed out is given back once.
    const std::string log = Log();
    EXPECT_EQ(Count(log, std::string("elibGetBrowserObject ") + handle + "\n"), 1) << log;
    EXPECT_EQ(Count(log, "elibGetMainFrame 70\n"), 1) << log;
    EXPECT_EQ(Count(log, "elibLoadURL"), 1) << log;
    EXPECT_EQ(Count(log, "elibLoadURL 90 'file:///" + folder + "/My%20Sea/index.html'\n"), 1) << log;
    EXPECT_EQ(Count(log, "elibRelease 70 32002\n"), 1) << log;
    EXPECT_EQ(Count(log, "elibRelease 90 32003\n"), 1) << log;
    // The total of two rules out a release of anything beyond the browser 70 and its main frame 90
    // already counted.
    EXPECT_EQ(Count(log, "elibRelease"), 2) << log;
    ClearLogs();
    lvtest::Web().ClearPage();
    // Clearing the page is itself a load, of an empty address, and goes through the same main
    // frame.
    EXPECT_EQ(Count(Log(), "elibLoadURL 90 ''\n"), 1) << Log();
    // A browser the engine does not find gives a null wrapper: nothing is loaded.
    SetWindow(nullptr);
    ClearLogs();
    // browserWindow() is still set at this point; it is the engine's lookup that fails, and the
    // null browser then stops the chain before the main frame is asked for.
    lvtest::Web().Load("My Sea");
    EXPECT_EQ(Count(Log(), "elibLoadURL"), 0);
    EXPECT_EQ(Count(Log(), "elibGetMainFrame"), 0);
}

TEST_F(BrowserEventsTest, ANewWindowIsLoadedIntoTheFrameItNames) {
    ClearLogs();
    intptr_t answer = 0;
    // The blank in the address is deliberate: unlike a wallpaper name, which Load encodes, this
    // address must be passed on unchanged.
    const char* url = "https://example.org/a b?x=1";
    // The second word names the frame and the third points to the address; those two decide what
    // gets loaded.
    EXPECT_EQ(Fire(LVB_EVENT_NEW_WINDOW, {0, EngineWrapper(LVB_CLASS_FRAME, 0x33), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(url)),
                       0, 3, 1},
                   answer),
              0);
    EXPECT_EQ(answer, 1);
    // An exact match also shows that the frame, an argument owned by the engine, is not released.
    EXPECT_EQ(Log(), std::string("elibLoadURL 33 '") + url + "'\n");
}

struct TitleCase {
    const char* title;
    intptr_t answer;
};

// Combines the suite's browser set-up with a title parameter, so the close event reaches an event
// object the bridge already knows.
class CloseAnswers : public BrowserEventsTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(CloseAnswers, OnlyTheExactDevToolsTitleAnswersZero) {
    HWND window = CreateWindowA("STATIC", GetParam().title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindow(window);
    // 99 is neither of the two possible answers, so an operation that sets nothing fails in every
    // case.
    intptr_t answer = 99;
    EXPECT_EQ(Fire(LVB_EVENT_CLOSE, {EngineWrapper(LVB_CLASS_BROWSER, 0x44)}, answer), 0);
    EXPECT_EQ(answer, GetParam().answer) << "'" << GetParam().title << "'";
    SetWindow(nullptr);
    DestroyWindow(window);
}

// The near misses cover a change of case, a blank on either side, a longer title that begins with
// the word, and no title at all.
INSTANTIATE_TEST_SUITE_P(Titles, CloseAnswers,
                         ::testing::Values(TitleCase{"DevTools", 0}, TitleCase{"devtools", 1},
                                           TitleCase{"DevTools ", 1}, TitleCase{" DevTools", 1},
                                           TitleCase{"DevTools - page", 1}, TitleCase{"", 1},
                                           TitleCase{"Lumivane", 1}));

TEST_F(BrowserEventsTest, EventArgumentsArriveAsWrappersOfTheRegisteredTypes) {
    auto type = Scripted<const void* (*)(int)>("libtransfer.dll", "ScriptedRegisteredType");
    for (int number : {32001, 32002, 32003, 32004, 32007, 32008, 32009, 32014, 32015})
        EXPECT_NE(type(number), nullptr) << number;
    // Distinct addresses matter because the type pointer is what tells the classes apart; a shared
    // one would make a browser and a command line look alike.
    EXPECT_NE(type(32001), type(32002));
}

}  // namespace
