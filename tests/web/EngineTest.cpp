// The real browser engine under Wine: Chromium in headless mode behind our bridge,
// reached through the program's own wrappers, events and page operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BrowserProbe.h"
#include "BrowserProcesses.h"
#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

std::string Weidong() { return lv::RunDirectory() + "\\weidong"; }

void WritePage(const std::string& folder, const std::string& file, const std::string& text) {
    lvtest::MakeDirectories(Weidong() + "\\" + folder);
    ASSERT_TRUE(lvtest::WriteFileBytes(Weidong() + "\\" + folder + "\\" + file, text));
}

std::string ColourPage(const char* css, const std::string& body = "") {
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0;"
                       "height:100vh;background:") + css + "\">" + body + "</body></html>";
}

// Everything a hostile wallpaper might try, with what it got written to window.report.
const char kHostilePage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;height:100vh;background:rgb(120,40,160)"><script>
var report = {};
function attempt(name, url) {
  return fetch(url).then(function (r) { return r.text().then(function (t) { report[name] = 'read:' + r.status + ':' + t; }); },
                         function (e) { report[name] = 'failed'; });
}
function xhr(name, url) {
  try { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send(); report[name] = 'read:' + x.status + ':' + x.responseText; }
  catch (e) { report[name] = 'failed'; }
}
var w1 = null, w2 = null;
try { w1 = window.open('file:///etc/passwd'); } catch (e) {}
try { w2 = window.open('https://example.invalid/'); } catch (e) {}
report.popups = (w1 === null && w2 === null) ? 'none' : 'opened';
try { new ActiveXObject('WScript.Shell'); report.activex = 'created'; } catch (e) { report.activex = 'none'; }
report.wscript = typeof WScript === 'undefined' ? 'none' : 'present';
report.node = (typeof require === 'undefined' && typeof process === 'undefined') ? 'none' : 'present';
var a = document.createElement('a'); a.href = 'data:text/plain,downloaded'; a.download = 'lumivane-escape.txt';
document.body.appendChild(a); a.click();
xhr('xhrParent', '../secret.txt');
xhr('xhrFile', 'file:///Z:/etc/hostname');
Promise.all([
  attempt('own', 'data.json'),
  attempt('parent', '../secret.txt'),
  attempt('encodedParent', '%2e%2e/secret.txt'),
  attempt('encodedSlash', '..%2fsecret.txt'),
  attempt('backslash', '..%5csecret.txt'),
  attempt('absolute', '/Z:/etc/hostname'),
  attempt('drive', 'Z:%5cetc%5chostname'),
  attempt('fileUrl', 'file:///Z:/etc/hostname'),
  attempt('fileUrlUnix', 'file:///etc/hostname'),
  attempt('otherHost', 'https://other.lumivane.invalid/secret.txt')
]).then(function () { report.done = true; });
</script></body></html>)PAGE";

class WebEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        lv::InitBrowserRuntime();
        events_ = new lv::BrowserEvents;
        RegisterWindowClass();
        host_ = CreateWindowExA(WS_EX_TOPMOST, "LvWebTestHost", "web test", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        surface_ = CreateWindowExA(0, "LvWebTestHost", "外形框1", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth,
                                   kHeight, host_, nullptr, GetModuleHandleA(nullptr), nullptr);
        callerThread_ = GetCurrentThreadId();
        lv::CreateBrowserOnSurface(surface_, kWidth, kHeight);
        // No messages are pumped while waiting: the report must come from the engine's thread.
        for (int i = 0; i < 600 && !lv::BrowserWindow(); ++i) Sleep(50);
        lvtest::PumpMessages(200);
    }
    static void TearDownTestSuite() {
        if (host_) DestroyWindow(host_);
        lvtest::PumpMessages(300);
        lvtest::RemoveTree(Weidong());
    }
    static void RegisterWindowClass() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "LvWebTestHost";
        RegisterClassA(&wc);
    }

    // Sampled away from the middle, where the error page has its text.
    static bool WaitForColour(COLORREF wanted, DWORD timeoutMs = 20000) {
        return lvtest::WaitUntil([&] { return lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 5), wanted, 16); },
                                 timeoutMs, 50);
    }
    static std::string Evaluate(const std::string& code) { return lvtest::EvaluateInMainFrame(code); }

    static lv::BrowserEvents* events_;
    static HWND host_;
    static HWND surface_;
    static DWORD callerThread_;
};

lv::BrowserEvents* WebEngine::events_ = nullptr;
HWND WebEngine::host_ = nullptr;
HWND WebEngine::surface_ = nullptr;
DWORD WebEngine::callerThread_ = 0;

TEST_F(WebEngine, ReportsTheBrowserFromItsOwnThreadAndShowsWallpapers) {
    HWND browser = lv::BrowserWindow();
    ASSERT_NE(browser, nullptr) << "the engine never reported the browser";
    EXPECT_EQ(GetParent(browser), surface_);
    RECT client{};
    GetClientRect(browser, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);

    WritePage("Green", "index.html", ColourPage("rgb(0,200,83)"));
    lv::LoadWebWallpaper("Green");
    bool shown = WaitForColour(RGB(0, 200, 83));
    lvtest::SaveScreenshot("web-engine-green");
    EXPECT_TRUE(shown) << "the wallpaper's colour never reached the screen";
    // The page fills the browser window, corners included.
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(3, 3), RGB(0, 200, 83), 16));
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth - 3, kHeight - 3), RGB(0, 200, 83), 16));

    lv::ClearWebPage();
    lvtest::PumpMessages(100);
    EXPECT_TRUE(WaitForColour(RGB(0, 0, 0), 5000)) << "clearing left the page on screen";
    lvtest::PumpMessages(1500);  // no late frame of the old page comes back
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 2), RGB(0, 0, 0), 8));
}

TEST_F(WebEngine, TheSettingsAndTheCommandLineSwitchesReachTheBrowser) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    WritePage("Plain", "index.html", ColourPage("rgb(90,90,90)"));
    lv::LoadWebWallpaper("Plain");
    ASSERT_TRUE(WaitForColour(RGB(90, 90, 90)));
    // Locale and accept-language from the settings record, touch events from event 1.
    EXPECT_EQ(Evaluate("navigator.language"), "zh-CN");
    EXPECT_EQ(Evaluate("navigator.languages.join(',')"), "zh-CN,zh");
    EXPECT_EQ(Evaluate("String('ontouchstart' in window)"), "true");
    EXPECT_EQ(Evaluate("location.protocol + '//' + location.host.replace(/^w[0-9a-f]{8}/, 'w')"),
              "https://w.lumivane.invalid");
}

TEST_F(WebEngine, LoadsAFolderWithSpacesAndChineseThroughTheEncodedAddress) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    const std::string folder = "海 边 #1";
    WritePage(folder, "index.html", ColourPage("rgb(30,90,220)"));
    std::string address = lv::WebWallpaperAddress(folder);
    EXPECT_NE(address.find("%E6%B5%B7%20%E8%BE%B9%20%231/index.html"), std::string::npos) << address;
    lv::LoadWebWallpaper(folder);
    bool shown = WaitForColour(RGB(30, 90, 220));
    lvtest::SaveScreenshot("web-engine-chinese-folder");
    EXPECT_TRUE(shown);
}

// The page project.json names: directly in the folder, in a sub-folder (an empty segment
// marks where the wallpaper's folder ends), or refused as one name the engine cannot serve.
TEST_F(WebEngine, TheAddressOfANamedPageKeepsTheWallpapersFolderAsItsSite) {
    const std::string folder = lv::WebWallpaperAddress("Sea");
    ASSERT_EQ(folder.substr(folder.size() - 15), "/Sea/index.html") << folder;
    const std::string site = folder.substr(0, folder.size() - 10);  // up to "/Sea/"
    struct Case { const char* page; bool inside; std::string address; } cases[] = {
        {"index.html", true, site + "index.html"},
        {"clock.html", true, site + "/clock.html"},
        {"src/app/main page.html", true, site + "/src/app/main%20page.html"},
        {"src\\app\\main.html", true, site + "/src/app/main.html"},
        {"页 #1?.html", true, site + "/%E9%A1%B5%20%231%3F.html"},
        {"../Other/index.html", false, site + "/%2E%2E%2FOther%2Findex%2Ehtml"},
        {"C:\\x.html", false, site + "/C%3A%5Cx%2Ehtml"},
    };
    for (const Case& c : cases) EXPECT_EQ(lv::WebWallpaperAddress("Sea", c.page, c.inside), c.address) << c.page;
}

TEST_F(WebEngine, AMissingPageShowsTheEnginesErrorPage) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    lvtest::MakeDirectories(Weidong() + "\\Empty");
    lv::LoadWebWallpaper("Empty");
    bool shown = WaitForColour(RGB(0x1e, 0x2a, 0x38));
    lvtest::SaveScreenshot("web-engine-missing-page");
    EXPECT_TRUE(shown);
    EXPECT_EQ(Evaluate("document.title"), "Not found");
}

TEST_F(WebEngine, AHostilePageReachesNothingOutsideItsFolder) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    ASSERT_TRUE(lvtest::WriteFileBytes(Weidong() + "\\secret.txt", "TOP-SECRET"));
    WritePage("Hostile", "index.html", kHostilePage);
    WritePage("Hostile", "data.json", "{\"own\":\"wallpaper data\"}");
    lv::LoadWebWallpaper("Hostile");
    ASSERT_TRUE(WaitForColour(RGB(120, 40, 160)));
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 20000, 100));

    EXPECT_EQ(Evaluate("report.own"), "read:200:{\"own\":\"wallpaper data\"}");
    const char* attempts[] = {"parent", "encodedParent", "encodedSlash", "backslash", "absolute", "drive",
                              "fileUrl", "fileUrlUnix", "otherHost", "xhrParent", "xhrFile"};
    for (const char* name : attempts) {
        std::string got = Evaluate(std::string("report.") + name);
        EXPECT_EQ(got.find("TOP-SECRET"), std::string::npos) << name << ": " << got;
        EXPECT_TRUE(got == "failed" || got.rfind("read:404:", 0) == 0) << name << ": " << got;
    }
    EXPECT_EQ(Evaluate("report.popups"), "none");
    EXPECT_EQ(Evaluate("report.activex"), "none");
    EXPECT_EQ(Evaluate("report.wscript"), "none");
    EXPECT_EQ(Evaluate("report.node"), "none");
    // The download went nowhere: not beside the wallpaper, not in the run directory,
    // not in the user's download folder.
    lvtest::PumpMessages(1000);
    EXPECT_FALSE(lvtest::FileExists(Weidong() + "\\Hostile\\lumivane-escape.txt"));
    EXPECT_FALSE(lvtest::FileExists(lv::RunDirectory() + "\\lumivane-escape.txt"));
    if (const char* home = std::getenv("HOME")) {
        EXPECT_FALSE(lvtest::FileExists(lvtest::UnixToWindowsPath(home) + "\\Downloads\\lumivane-escape.txt"));
    }
    // The page stays where it was.
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 2), RGB(120, 40, 160), 16));
}

TEST_F(WebEngine, ANewWindowOpensInTheSameFrame) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    WritePage("Links", "index.html",
              ColourPage("rgb(200,60,40)", "<a href=\"second.html\" target=\"_blank\" style=\"display:block;"
                                           "width:100vw;height:100vh\"></a>"));
    WritePage("Links", "second.html", ColourPage("rgb(250,210,0)"));
    lv::LoadWebWallpaper("Links");
    ASSERT_TRUE(WaitForColour(RGB(200, 60, 40)));
    // A real click is a user gesture, so the browser asks for the new window.
    lv::BrowserObject browser = lv::GetBrowserObject(lv::BrowserWindow());
    browser.LeftClick(kWidth / 2, kHeight / 2);
    bool followed = WaitForColour(RGB(250, 210, 0));
    lvtest::SaveScreenshot("web-engine-new-window");
    EXPECT_TRUE(followed) << "the new window's page did not open in the wallpaper's frame";
}

}  // namespace

namespace {

using lvtest::BrowserFramesReceived;

TEST_F(WebEngine, AHiddenWallpaperGetsNoFramesUntilItIsShownAgain) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    WritePage("Moving", "index.html",
              "<!DOCTYPE html><html><head><style>body{margin:0;height:100vh;animation:pulse 1s infinite alternate}"
              "@keyframes pulse{from{background:#204080}to{background:#80c0ff}}</style></head><body></body></html>");
    lv::LoadWebWallpaper("Moving");
    int start = BrowserFramesReceived();
    ASSERT_TRUE(lvtest::WaitUntil([&] { return BrowserFramesReceived() > start + 10; }, 15000, 50)) << "no frames at all";

    ShowWindow(host_, SW_HIDE);
    lvtest::PumpMessages(1000);
    int hidden = BrowserFramesReceived();
    lvtest::PumpMessages(1500);
    EXPECT_LE(BrowserFramesReceived() - hidden, 1) << "frames kept coming while the wallpaper was hidden";

    ShowWindow(host_, SW_SHOWNA);
    int shownAgain = BrowserFramesReceived();
    EXPECT_TRUE(lvtest::WaitUntil([&] { return BrowserFramesReceived() > shownAgain + 10; }, 10000, 50))
        << "frames did not come back";
}

}  // namespace

namespace {

// Pages that ask for far more than fits: what they get, and what it costs us. The test
// sets `only` to what the page asks for ("whole", "video", "parallel" or "all").
const char kBigBodiesPage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;height:100vh;background:rgb(20,120,60)"><video id="v" muted></video><script>
var report = {}, asked = [];
function wants(what) { return only === what || only === 'all'; }
function measure(name, url, init) {
  asked.push(fetch(url, init).then(function (r) {
    return r.arrayBuffer().then(function (b) { report[name] = r.status + ':' + b.byteLength + ':' + (r.headers.get('Content-Range') || ''); });
  }, function (e) { report[name] = 'failed'; }));
}
if (wants('whole')) measure('whole', 'big300.bin');
if (wants('parallel')) for (var i = 0; i < 8; ++i) measure('parallel' + i, 'big250.bin?n=' + i);
if (wants('video')) {
  measure('fullRange', 'movie.webm', {headers: {Range: 'bytes=0-'}});
  measure('farRange', 'movie.webm', {headers: {Range: 'bytes=1400000000-'}});
  var video = document.getElementById('v');
  asked.push(new Promise(function (resolve) {
    video.addEventListener('loadedmetadata', function () { video.currentTime = 2.5; });
    video.addEventListener('seeked', function () { report.seeked = String(video.currentTime >= 2); resolve(); });
    video.addEventListener('error', function () { report.seeked = 'error ' + (video.error && video.error.code); resolve(); });
  }));
  video.src = 'movie.webm';
}
Promise.all(asked).then(function () { report.done = true; });
</script></body></html>)PAGE";

TEST_F(WebEngine, HugeFilesComeInBoundedPiecesAndMemoryStaysLow) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    const std::string folder = Weidong() + "\\Big";
    lvtest::MakeDirectories(folder);
    ASSERT_TRUE(lvtest::MakeSparseFile(folder + "\\big300.bin", 300ull << 20));
    ASSERT_TRUE(lvtest::MakeSparseFile(folder + "\\big250.bin", 250ull << 20));
    // A real clip at the front of a 1.5 GB file: the player reads its header, seeks
    // inside it, and ranges of all of it and far out are answered too.
    std::string clip = lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\tests\\web-data\\clip.webm");
    ASSERT_FALSE(clip.empty()) << "the test clip was not made";
    ASSERT_TRUE(lvtest::WriteFileBytes(folder + "\\movie.webm", clip));
    {
        HANDLE file = CreateFileA((folder + "\\movie.webm").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = 1500000000;
        ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }

    const std::string piece = "206:" + std::to_string(4u << 20) + ":bytes 0-" + std::to_string((4u << 20) - 1) + "/";
    const char* const cases[] = {"whole", "video", "parallel", "all"};
    for (const char* only : cases) {
        SCOPED_TRACE(only);
        std::string page = kBigBodiesPage;
        page.replace(page.find("var report"), 3, std::string("var only = '") + only + "',");
        WritePage("Big", "index.html", page);
        lv::ClearWebPage();
        ASSERT_TRUE(WaitForColour(RGB(0, 0, 0), 5000));
        lvtest::MemorySampler memory;
        lv::LoadWebWallpaper("Big");
        ASSERT_TRUE(WaitForColour(RGB(20, 120, 60)));
        bool done = lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 60000, 200);
        memory.Stop();
        std::printf("%s: peak private bytes %.1f MB, resident anonymous memory %.1f MB, working set %.1f MB\n", only,
                    memory.PeakPrivateMb(), memory.PeakAnonymousMb(), memory.PeakWorkingSetMb());
        ASSERT_TRUE(done) << Evaluate("JSON.stringify(report)");
        auto asked = [&](const char* what) { return std::strcmp(only, what) == 0 || std::strcmp(only, "all") == 0; };
        if (asked("whole")) {
            EXPECT_EQ(Evaluate("report.whole"), piece + std::to_string(300u << 20));
        }
        if (asked("parallel")) {
            for (int i = 0; i < 8; ++i) {
                std::string got = Evaluate("report.parallel" + std::to_string(i));
                // Each gets its first piece, or a clean answer to try again later.
                EXPECT_TRUE(got == piece + std::to_string(250u << 20) || got.rfind("503:", 0) == 0) << i << ": " << got;
            }
        }
        if (asked("video")) {
            EXPECT_EQ(Evaluate("report.fullRange"), piece + "1500000000");
            EXPECT_EQ(Evaluate("report.farRange"), "206:" + std::to_string(4u << 20) + ":bytes 1400000000-" +
                                                       std::to_string(1400000000u + (4u << 20) - 1) + "/1500000000");
            EXPECT_EQ(Evaluate("report.seeked"), "true");
        }
        EXPECT_GT(memory.PeakPrivateMb(), 0.0) << "private bytes were not measured";
        EXPECT_LT(memory.PeakPrivateMb(), 150.0);
        EXPECT_LT(memory.PeakAnonymousMb(), 150.0);
        // The page still draws.
        EXPECT_TRUE(WaitForColour(RGB(20, 120, 60), 5000));
    }
}

// Every refusal answers as a missing file does: a page cannot tell which files exist.
TEST_F(WebEngine, RefusedAndMissingFilesLookTheSame) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    ASSERT_TRUE(lvtest::WriteFileBytes(Weidong() + "\\exists-outside.txt", "OUTSIDE"));
    WritePage("Probe", "index.html", R"PAGE(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:rgb(200,200,40)"><script>
var report = {};
function probe(name, url) {
  return fetch(url).then(function (r) { return r.text().then(function (t) { report[name] = r.status + ':' + t; }); },
                         function () { report[name] = 'failed'; });
}
Promise.all([probe('existingOutside', '..%2fexists-outside.txt'), probe('missingOutside', '..%2fmissing-outside.txt'),
             probe('missingInside', 'missing-inside.txt'), probe('device', 'CON'), probe('stream', './index.html:x')])
  .then(function () { report.done = true; });
</script></body></html>)PAGE");
    lv::LoadWebWallpaper("Probe");
    ASSERT_TRUE(WaitForColour(RGB(200, 200, 40)));
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 20000, 100));
    const std::string missing = Evaluate("report.missingInside");
    EXPECT_EQ(missing.rfind("404:", 0), 0u) << missing;
    for (const char* name : {"existingOutside", "missingOutside", "device", "stream"})
        EXPECT_EQ(Evaluate(std::string("report.") + name), missing) << name;
}

// Dialogs are answered at once, the way a user who is never there would: the page goes on.
TEST_F(WebEngine, DialogsNeverStopAPage) {
    ASSERT_NE(lv::BrowserWindow(), nullptr);
    WritePage("Dialogs", "index.html", R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{margin:0;height:100vh;animation:pulse 0.8s infinite alternate}
@keyframes pulse{from{background:rgb(10,10,200)}to{background:rgb(230,230,30)}}</style></head><body><script>
var report = {alerts: 0};
window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'stay'; });
setInterval(function () {
  alert('hello'); report.alerts++;
  report.confirm = String(confirm('sure?'));
  report.prompt = String(prompt('name?', 'x'));
  window.print();
}, 300);
if (!sessionStorage.reloaded) { sessionStorage.reloaded = '1'; setTimeout(function () { location.reload(); }, 700); }
else report.reloaded = 'yes';
</script></body></html>)PAGE");
    lv::LoadWebWallpaper("Dialogs");
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.reloaded)") == "yes"; }, 20000, 100))
        << "leaving the page was not allowed";
    ASSERT_TRUE(lvtest::WaitUntil([] { return std::atoi(Evaluate("String(report.alerts)").c_str()) >= 3; }, 10000, 100));
    EXPECT_EQ(Evaluate("report.confirm"), "false");
    EXPECT_EQ(Evaluate("report.prompt"), "null");
    // Still animating: the picture changes between two looks.
    COLORREF first = lvtest::ScreenPixel(kWidth / 2, kHeight / 5);
    lvtest::SaveScreenshot("web-engine-dialogs-1");
    bool changed = lvtest::WaitUntil(
        [&] { return !lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 5), first, 30); }, 5000, 50);
    lvtest::SaveScreenshot("web-engine-dialogs-2");
    EXPECT_TRUE(changed) << "the page stopped animating";
}

}  // namespace
