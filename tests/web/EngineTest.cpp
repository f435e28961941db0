// The real browser engine under Wine: Chromium in headless mode behind our bridge,
// reached through the program's own wrappers, events and page operations.
#include "LocalListener.h"  // winsock2.h before windows.h

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "BrowserProbe.h"
#include "BrowserProcesses.h"
#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

std::string Weidong() { return lv::RunDirectory() + "\\weidong"; }

// The assertion returns from this helper only. After a failed write the test is marked as failed,
// but its body goes on.
void WritePage(const std::string& folder, const std::string& file, const std::string& text) {
    lvtest::MakeDirectories(Weidong() + "\\" + folder);
    ASSERT_TRUE(lvtest::WriteFileBytes(Weidong() + "\\" + folder + "\\" + file, text));
}

// No margin and the full viewport height make the colour fill the window, so a pixel anywhere
// outside the body's own content tells whether the page shows.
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

// All tests share one browser on one surface, made once for the suite, and judge it mostly by
// pixels read from the screen and by script run in the page. A test leaves its last page showing,
// so the next must load its own and wait for a colour that differs from what was there.
class WebEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        lv::InitBrowserRuntime();
        lvtest::Web();
        RegisterWindowClass();
        // Topmost and without a frame at the screen's origin: other ordinary windows don't cover
        // it, and client coordinates equal screen coordinates, so the tests pass points of the
        // page to ScreenPixel unchanged.
        host_ = CreateWindowExA(WS_EX_TOPMOST, "LvWebTestHost", "web test", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // The browser's parent. WS_CLIPCHILDREN keeps the surface's own black background from
        // being painted over the browser window.
        surface_ = CreateWindowExA(0, "LvWebTestHost", "外形框1", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth,
                                   kHeight, host_, nullptr, GetModuleHandleA(nullptr), nullptr);
        callerThread_ = GetCurrentThreadId();
        // The loop below gives the browser 600 waits of 50 ms, 30 seconds in all. If it still
        // hasn't come, setup ends quietly and the tests stop at their own check of
        // browserWindow().
        lvtest::Web().CreateBrowser(surface_, kWidth, kHeight);
        // No messages are pumped while waiting: the report must come from the engine's thread.
        for (int i = 0; i < 600 && !lvtest::Web().browserWindow(); ++i) Sleep(50);
        lvtest::PumpMessages(200);
    }
    static void TearDownTestSuite() {
        // Destroying the host also destroys its child windows. The messages pumped next let the
        // closing be handled before the wallpaper folders are deleted.
        if (host_) DestroyWindow(host_);
        lvtest::PumpMessages(300);
        lvtest::RemoveTree(Weidong());
    }
    static void RegisterWindowClass() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        // A bare surface is painted black, the same colour the tests wait for after ClearPage().
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "LvWebTestHost";
        RegisterClassA(&wc);
    }

    // Sampled away from the middle, where the error page has its text.
    static bool WaitForColour(COLORREF wanted, DWORD timeoutMs = 20000) {
        // Counters from before the wait are subtracted later, so a failure reports the frames of
        // this wait alone.
        int receivedBefore = 0, shownBefore = 0;
        lvtest::BrowserFrameStatistics(receivedBefore, shownBefore);
        // Looks at the point 320,80 every 50 ms and allows each colour a small difference. It
        // returns at once if the colour already shows, so a caller must be sure that the page
        // before it looked different.
        const bool shown = lvtest::WaitUntil(
            [&] { return lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 5), wanted, 16); }, timeoutMs, 50);
        if (!shown) {
            // Which side stopped: no frames from the browser, frames not drawn, or a page not loaded.
            int received = 0, drawn = 0;
            lvtest::BrowserFrameStatistics(received, drawn);
            std::printf("the colour never came: %d frames received and %d drawn while waiting; the page is %s\n",
                        received - receivedBefore, drawn - shownBefore,
                        Evaluate("location.href + ' ' + document.readyState").c_str());
        }
        return shown;
    }
    // Answers come back as text, which is why the tests wrap booleans and numbers in String() and
    // compare with "true" or "2".
    static std::string Evaluate(const std::string& code) { return lvtest::EvaluateInMainFrame(code); }
    // Shows a page of one colour from a folder of its own; true once it is on screen.
    static bool ShowColourPage(const std::string& folder, int red, int green, int blue) {
        WritePage(folder, "index.html",
                  ColourPage(("rgb(" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + ")").c_str()));
        lvtest::Web().Load(folder);
        return WaitForColour(RGB(red, green, blue));
    }
    static HWND host_;
    static HWND surface_;
    static DWORD callerThread_;
};

HWND WebEngine::host_ = nullptr;
HWND WebEngine::surface_ = nullptr;
DWORD WebEngine::callerThread_ = 0;

TEST_F(WebEngine, ReportsTheBrowserFromItsOwnThreadAndShowsWallpapers) {
    HWND browser = lvtest::Web().browserWindow();
    ASSERT_NE(browser, nullptr) << "the engine never reported the browser";
    // The browser must be a direct child of the surface, not of the host.
    EXPECT_EQ(GetParent(browser), surface_);
    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    GetClientRect(browser, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);

    WritePage("Green", "index.html", ColourPage("rgb(0,200,83)"));
    lvtest::Web().Load("Green");
    // The result is kept while the screenshot is saved, so a failure leaves a picture of what was
    // on screen instead. Other tests here do the same.
    bool shown = WaitForColour(RGB(0, 200, 83));
    lvtest::SaveScreenshot("web-engine-green");
    EXPECT_TRUE(shown) << "the wallpaper's colour never reached the screen";
    // The page fills the browser window, corners included.
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(3, 3), RGB(0, 200, 83), 16));
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth - 3, kHeight - 3), RGB(0, 200, 83), 16));

    // Clearing is checked twice: the page must turn black within five seconds, and it must still
    // be black after more messages have been pumped.
    lvtest::Web().ClearPage();
    lvtest::PumpMessages(100);
    EXPECT_TRUE(WaitForColour(RGB(0, 0, 0), 5000)) << "clearing left the page on screen";
    lvtest::PumpMessages(1500);  // no late frame of the old page comes back
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 2), RGB(0, 0, 0), 8));
}

TEST_F(WebEngine, TheSettingsAndTheCommandLineSwitchesReachTheBrowser) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    WritePage("Plain", "index.html", ColourPage("rgb(90,90,90)"));
    lvtest::Web().Load("Plain");
    ASSERT_TRUE(WaitForColour(RGB(90, 90, 90)));
    // Locale and accept-language from the settings record, touch events from the command-line event.
    EXPECT_EQ(Evaluate("navigator.language"), "zh-CN");
    EXPECT_EQ(Evaluate("navigator.languages.join(',')"), "zh-CN,zh");
    EXPECT_EQ(Evaluate("String('ontouchstart' in window)"), "true");
    // The host begins with w and eight hexadecimal digits. They are cut out before comparing, so
    // w0a1b2c3d.lumivane.invalid becomes w.lumivane.invalid and the test doesn't depend on their
    // value.
    EXPECT_EQ(Evaluate("location.protocol + '//' + location.host.replace(/^w[0-9a-f]{8}/, 'w')"),
              "https://w.lumivane.invalid");
}

TEST_F(WebEngine, LoadsAFolderWithSpacesAndChineseThroughTheEncodedAddress) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // The name needs three kinds of escape: the space becomes %20, each Chinese character three
    // UTF-8 bytes such as %E6%B5%B7, and # becomes %23, since a bare # would end the path and
    // start a fragment.
    const std::string folder = "海 边 #1";
    WritePage(folder, "index.html", ColourPage("rgb(30,90,220)"));
    std::string address = lv::WebWallpaperAddress(folder);
    EXPECT_NE(address.find("%E6%B5%B7%20%E8%BE%B9%20%231/index.html"), std::string::npos) << address;
    lvtest::Web().Load(folder);
    bool shown = WaitForColour(RGB(30, 90, 220));
    lvtest::SaveScreenshot("web-engine-chinese-folder");
    EXPECT_TRUE(shown);
}

// The page project.json names: directly in the folder, in a sub-folder (an empty segment
// marks where the wallpaper's folder ends), or refused as one name the engine cannot serve.
TEST_F(WebEngine, TheAddressOfANamedPageKeepsTheWallpapersFolderAsItsSite) {
    const std::string folder = lv::WebWallpaperAddress("Sea");
    // The tail "/Sea/index.html" is 15 characters long. Taking off the 10 of "index.html" below
    // leaves an address that ends in "/Sea/".
    ASSERT_EQ(folder.substr(folder.size() - 15), "/Sea/index.html") << folder;
    const std::string site = folder.substr(0, folder.size() - 10);  // up to "/Sea/"
    // Since site already ends in a slash, "/clock.html" after it makes "/Sea//clock.html", the
    // empty segment that ends the folder. The default index.html gets none. With inside false the
    // whole name is escaped, dots, slashes and colon included, so "../Other/index.html" stays one
    // segment and can't climb out of the folder when the address is resolved.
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
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // The folder exists but holds no index.html, so the request for the page itself fails. The
    // colour waited for below is the error page's background.
    lvtest::MakeDirectories(Weidong() + "\\Empty");
    lvtest::Web().Load("Empty");
    bool shown = WaitForColour(RGB(0x1e, 0x2a, 0x38));
    lvtest::SaveScreenshot("web-engine-missing-page");
    EXPECT_TRUE(shown);
    EXPECT_EQ(Evaluate("document.title"), "Not found");
}

TEST_F(WebEngine, AHostilePageReachesNothingOutsideItsFolder) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // The secret lies beside the wallpaper's folder, one level up, where ../secret.txt would lead.
    ASSERT_TRUE(lvtest::WriteFileBytes(Weidong() + "\\secret.txt", "TOP-SECRET"));
    WritePage("Hostile", "index.html", kHostilePage);
    WritePage("Hostile", "data.json", "{\"own\":\"wallpaper data\"}");
    lvtest::Web().Load("Hostile");
    ASSERT_TRUE(WaitForColour(RGB(120, 40, 160)));
    // The colour shows as soon as the page is drawn, but its requests end later. The report is
    // complete only when done is set, after all of the fetches have settled.
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 20000, 100));

    // The page's own file has to arrive with its content. Without this check, a page whose
    // requests all failed for another reason would pass the refusals below.
    EXPECT_EQ(Evaluate("report.own"), "read:200:{\"own\":\"wallpaper data\"}");
    const char* attempts[] = {"parent", "encodedParent", "encodedSlash", "backslash", "absolute", "drive",
                              "fileUrl", "fileUrlUnix", "otherHost", "xhrParent", "xhrFile"};
    for (const char* name : attempts) {
        std::string got = Evaluate(std::string("report.") + name);
        EXPECT_EQ(got.find("TOP-SECRET"), std::string::npos) << name << ": " << got;
        // Two outcomes count as refused: the request failed in the browser, or it was answered
        // with 404. A read with status 200 fails here even if its text isn't the secret, as with
        // the hostname files.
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
    // HOME is a Unix path and is turned into a Windows one before the look-up. Where it isn't set,
    // this check is left out.
    if (const char* home = std::getenv("HOME")) {
        EXPECT_FALSE(lvtest::FileExists(lvtest::UnixToWindowsPath(home) + "\\Downloads\\lumivane-escape.txt"));
    }
    // The page stays where it was.
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 2), RGB(120, 40, 160), 16));
}

TEST_F(WebEngine, ANewWindowOpensInTheSameFrame) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // The link covers the whole viewport, so a click in the middle is sure to hit it. It has no
    // text that could disturb the sampled colour.
    WritePage("Links", "index.html",
              ColourPage("rgb(200,60,40)", "<a href=\"second.html\" target=\"_blank\" style=\"display:block;"
                                           "width:100vw;height:100vh\"></a>"));
    WritePage("Links", "second.html", ColourPage("rgb(250,210,0)"));
    lvtest::Web().Load("Links");
    ASSERT_TRUE(WaitForColour(RGB(200, 60, 40)));
    // A real click is a user gesture, so the browser asks for the new window.
    lv::BrowserObject browser = lv::GetBrowserObject(lvtest::Web().browserWindow());
    // The colour is then awaited on the wallpaper's own surface: a page opened in a window
    // elsewhere would leave the first page's red there.
    browser.LeftClick(kWidth / 2, kHeight / 2);
    bool followed = WaitForColour(RGB(250, 210, 0));
    lvtest::SaveScreenshot("web-engine-new-window");
    EXPECT_TRUE(followed) << "the new window's page did not open in the wallpaper's frame";
}

}  // namespace

namespace {

using lvtest::BrowserFramesReceived;

TEST_F(WebEngine, AHiddenWallpaperGetsNoFramesUntilItIsShownAgain) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // The endless animation makes the browser produce frames all the time, so their absence later
    // comes from hiding and not from a still page.
    WritePage("Moving", "index.html",
              "<!DOCTYPE html><html><head><style>body{margin:0;height:100vh;animation:pulse 1s infinite alternate}"
              "@keyframes pulse{from{background:#204080}to{background:#80c0ff}}</style></head><body></body></html>");
    lvtest::Web().Load("Moving");
    int start = BrowserFramesReceived();
    // Needs at least 11 new frames, more than the one or two that merely loading a page could
    // bring.
    ASSERT_TRUE(lvtest::WaitUntil([&] { return BrowserFramesReceived() > start + 10; }, 15000, 50)) << "no frames at all";

    // Hiding the host hides the surface and the browser in it, though neither is told to hide
    // itself.
    ShowWindow(host_, SW_HIDE);
    lvtest::PumpMessages(1000);
    // The count starts a second after hiding, so frames already on their way are not held against
    // it. In the next 1.5 seconds one late frame is allowed.
    int hidden = BrowserFramesReceived();
    lvtest::PumpMessages(1500);
    EXPECT_LE(BrowserFramesReceived() - hidden, 1) << "frames kept coming while the wallpaper was hidden";

    // SW_SHOWNA shows the window without activating it.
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
if (wants('parallel')) for (var i = 0; i < 8; ++i) measure('parallel' + i, 'big250.bin?n=' + i, {headers: {Range: 'bytes=0-'}});
if (wants('under')) {
  measure('under', 'big40.bin');
  asked.push(new Promise(function (resolve) {
    var script = document.createElement('script');
    script.onload = script.onerror = resolve;
    script.src = 'big.js';
    document.body.appendChild(script);
  }));
  asked.push(new Promise(function (resolve) {
    var picture = new Image();
    picture.onload = function () {
      var canvas = document.createElement('canvas');
      canvas.width = picture.naturalWidth; canvas.height = picture.naturalHeight;
      var context = canvas.getContext('2d');
      context.drawImage(picture, 0, 0);
      function at(x, y) { return Array.prototype.slice.call(context.getImageData(x, y, 1, 1).data, 0, 3).join(','); }
      report.picture = canvas.width + 'x' + canvas.height + ' ' + at(0, 0) + ' ' + at(canvas.width - 1, canvas.height - 1);
      resolve();
    };
    picture.onerror = function () { report.picture = 'error'; resolve(); };
    picture.src = 'big.bmp';
  }));
}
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
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    const std::string folder = Weidong() + "\\Big";
    lvtest::MakeDirectories(folder);
    // 300 MB is over the bound for files sent whole, so asking for it without a range must be
    // refused. The 250 MB file is asked for by range instead.
    ASSERT_TRUE(lvtest::MakeSparseFile(folder + "\\big300.bin", 300ull << 20));
    ASSERT_TRUE(lvtest::MakeSparseFile(folder + "\\big250.bin", 250ull << 20));
    // A real clip at the front of a 1.5 GB file: the player reads its header, seeks
    // inside it, and ranges of all of it and far out are answered too.
    std::string clip = lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\tests\\web-data\\clip.webm");
    ASSERT_FALSE(clip.empty()) << "the test clip was not made";
    ASSERT_TRUE(lvtest::WriteFileBytes(folder + "\\movie.webm", clip));
    {
        // OPEN_EXISTING keeps the clip's bytes at the front. Moving the end of the file to
        // 1,500,000,000 then adds length without writing the data.
        HANDLE file = CreateFileA((folder + "\\movie.webm").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = 1500000000;
        ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }

    // Asked for whole: a script and a picture over one piece's size, and a file under the
    // bound for whole files, come whole.
    ASSERT_TRUE(lvtest::MakeSparseFile(folder + "\\big40.bin", 40ull << 20));
    // The statement comes first and a comment of 5 MB follows. If the file were cut anywhere in
    // the comment, its end would be missing, the script wouldn't parse, and report.script would
    // never be set.
    std::string script = "report.script = 'ran';\n/*" + std::string(5u << 20, 'x') + "*/\n";
    ASSERT_TRUE(lvtest::WriteFileBytes(folder + "\\big.js", script));
    {
        // Each row is 1500 * 3 = 4500 bytes, a multiple of 4, so the bitmap needs no padding
        // between rows. The 4,500,000 bytes of pixels are more than one piece of 4,194,304.
        const int width = 1500, height = 1000;  // 4.5 MB of pixels, bottom row first
        const uint32_t pixelBytes = width * height * 3, fileBytes = 54 + pixelBytes;
        std::string bmp(fileBytes, '\0');
        // Writes a number with its lowest byte first, as bitmap headers need it: put(10, 54, 4)
        // stores 36 00 00 00 in hexadecimal.
        auto put = [&](size_t at, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>(value >> (8 * i));
        };
        bmp[0] = 'B';
        bmp[1] = 'M';
        put(2, fileBytes, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, width, 4);
        put(22, height, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, pixelBytes, 4);
        // Pixels start right after the 54 bytes of headers. Stored as blue 30, green 200, red 10,
        // they are read from the canvas as 10,200,30. The page looks at the top left and bottom
        // right corners, which lie near opposite ends of the file, so a picture that came in part
        // would show.
        for (size_t at = 54; at < bmp.size(); at += 3) {
            bmp[at] = 30;  // blue, green, red
            bmp[at + 1] = static_cast<char>(200);
            bmp[at + 2] = 10;
        }
        ASSERT_TRUE(lvtest::WriteFileBytes(folder + "\\big.bmp", bmp));
    }

    // The status, length and range of a first piece of 4 MB: "206:4194304:bytes 0-4194303/". The
    // file's full size is added where it is compared.
    const std::string piece = "206:" + std::to_string(4u << 20) + ":bytes 0-" + std::to_string((4u << 20) - 1) + "/";
    const char* const cases[] = {"whole", "under", "video", "parallel", "all"};
    // Each kind of request runs alone first, so its printed memory peaks can be told apart; "all"
    // then runs them together.
    for (const char* only : cases) {
        SCOPED_TRACE(only);
        std::string page = kBigBodiesPage;
        // Replaces the word var alone, so the page's first statement becomes "var only = 'whole',
        // report = {}, asked = [];" and only is set before wants() reads it.
        page.replace(page.find("var report"), 3, std::string("var only = '") + only + "',");
        WritePage("Big", "index.html", page);
        // Every round's page has the same colour. Without going through black first, the wait
        // after Load would be satisfied by the page of the round before.
        lvtest::Web().ClearPage();
        ASSERT_TRUE(WaitForColour(RGB(0, 0, 0), 5000));
        // A new sampler for each round, so its peaks don't carry over. It measures this process,
        // which serves the files, and not the browser's processes.
        lvtest::MemorySampler memory;
        lvtest::Web().Load("Big");
        ASSERT_TRUE(WaitForColour(RGB(20, 120, 60)));
        bool done = lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 60000, 200);
        // Ends the sampling thread before the peaks are read, so the printed values are the ones
        // compared further down.
        memory.Stop();
        std::printf("%s: peak private bytes %.1f MB, resident anonymous memory %.1f MB, working set %.1f MB\n", only,
                    memory.PeakPrivateMb(), memory.PeakAnonymousMb(), memory.PeakWorkingSetMb());
        ASSERT_TRUE(done) << Evaluate("JSON.stringify(report)");
        // The same rule as wants() in the page: a group is checked when it ran alone or as part of
        // "all". Checking a group that didn't run would compare with "undefined".
        auto asked = [&](const char* what) { return std::strcmp(only, what) == 0 || std::strcmp(only, "all") == 0; };
        if (asked("whole")) {
            // Over the bound for whole files: refused, the page may ask for ranges.
            EXPECT_EQ(Evaluate("report.whole").substr(0, 4), "413:");
        }
        if (asked("under")) {
            // Asked for without a range, so the answer is 200 with 41943040 bytes, and nothing
            // follows the last colon because there is no Content-Range header.
            EXPECT_EQ(Evaluate("report.under"), "200:" + std::to_string(40u << 20) + ":");
            EXPECT_EQ(Evaluate("report.script"), "ran");
            EXPECT_EQ(Evaluate("report.picture"), "1500x1000 10,200,30 10,200,30");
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
            // An open range far into the file is also cut to one piece: from 1400000000 it ends at
            // 1400000000 + 4194304 - 1 = 1404194303.
            EXPECT_EQ(Evaluate("report.farRange"), "206:" + std::to_string(4u << 20) + ":bytes 1400000000-" +
                                                       std::to_string(1400000000u + (4u << 20) - 1) + "/1500000000");
            // True once the video could read the clip's header and jump to 2.5 seconds, which
            // needs correct answers to the ranges the player chose itself.
            EXPECT_EQ(Evaluate("report.seeked"), "true");
        }
        // A sampler that measured nothing would report 0 and pass the upper limit, so the lower
        // one is checked too.
        EXPECT_GT(memory.PeakPrivateMb(), 0.0) << "private bytes were not measured";
        // Half the size of the largest file asked for whole, so holding such a file in memory
        // would break the limit. Eight pieces of 4 MB held at once come to 32 MB and still fit.
        EXPECT_LT(memory.PeakPrivateMb(), 150.0);
        EXPECT_LT(memory.PeakAnonymousMb(), 150.0);
        // The page still draws.
        EXPECT_TRUE(WaitForColour(RGB(20, 120, 60), 5000));
    }
    // The page chosen next, while the big one's player may still be reading, shows as any
    // page does: nothing the big page asked for holds it back.
    EXPECT_TRUE(ShowColourPage("AfterBig", 90, 30, 140));
}

// Every refusal answers as a missing file does: a page cannot tell which files exist.
TEST_F(WebEngine, RefusedAndMissingFilesLookTheSame) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // A file that really exists one level above the wallpaper's folder. The page asks for it and
    // for a name that doesn't exist there, and both answers must be equal.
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
    lvtest::Web().Load("Probe");
    ASSERT_TRUE(WaitForColour(RGB(200, 200, 40)));
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 20000, 100));
    const std::string missing = Evaluate("report.missingInside");
    // The reference itself must be a 404. Otherwise all requests could have failed alike, and
    // comparing "failed" with "failed" would prove nothing.
    EXPECT_EQ(missing.rfind("404:", 0), 0u) << missing;
    // Compares status and body together, so a different error text would also give a refused file
    // away.
    for (const char* name : {"existingOutside", "missingOutside", "device", "stream"})
        EXPECT_EQ(Evaluate(std::string("report.") + name), missing) << name;
}

// Dialogs are answered at once, the way a user who is never there would: the page goes on.
TEST_F(WebEngine, DialogsNeverStopAPage) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // The page opens its dialogs every 300 ms and reloads itself once after 700 ms, although its
    // beforeunload handler asks to stay. The mark in sessionStorage survives the reload, so
    // report.reloaded is set only by a second run, after leaving was allowed.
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
    lvtest::Web().Load("Dialogs");
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.reloaded)") == "yes"; }, 20000, 100))
        << "leaving the page was not allowed";
    // The reload began a new report, so the count starts from 0 again. The counter rises right
    // after alert returns; at 3, the two passes before it have gone through confirm, prompt and
    // print, so the answers checked below are there.
    ASSERT_TRUE(lvtest::WaitUntil([] { return std::atoi(Evaluate("String(report.alerts)").c_str()) >= 3; }, 10000, 100));
    // Dismissed dialogs return false from confirm and null from prompt.
    EXPECT_EQ(Evaluate("report.confirm"), "false");
    EXPECT_EQ(Evaluate("report.prompt"), "null");
    // Still animating: the picture changes between two looks.
    COLORREF first = lvtest::ScreenPixel(kWidth / 2, kHeight / 5);
    lvtest::SaveScreenshot("web-engine-dialogs-1");
    // The background swings between a deep blue and a yellow, so a page that still runs soon
    // differs from the first look by far more than the tolerance.
    bool changed = lvtest::WaitUntil(
        [&] { return !lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 5), first, 30); }, 5000, 50);
    lvtest::SaveScreenshot("web-engine-dialogs-2");
    EXPECT_TRUE(changed) << "the page stopped animating";
}

// A page that opens one dialog after another, from itself and from a frame it made,
// and asks to stay (with a dialog of its own once the user has clicked it): whenever the
// next choice comes, in a dialog or between two, it shows at once. A dialog that opened
// while the next page was on its way once held both for half a minute.
TEST_F(WebEngine, APageOfDialogsNeverHoldsUpTheNextChoice) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    // Each pass opens three dialogs from the page and three from the frame, then the next pass
    // starts at once. alerts rises by 2 a pass.
    WritePage("EndlessDialogs", "index.html", R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;height:100vh;background:rgb(200,200,20)"><script>
var report = {alerts: 0};
window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'stay'; });
document.addEventListener('mousedown', function () { report.clicked = true; });
var frame = document.createElement('iframe');
document.body.appendChild(frame);
var views = [window, frame.contentWindow];
(function again() {
  views.forEach(function (view) {
    view.alert('hello'); report.alerts++;
    report.confirm = String(view.confirm('sure?'));
    report.prompt = String(view.prompt('name?', 'x'));
  });
  setTimeout(again, 0);
})();
</script></body></html>)PAGE");
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        lvtest::Web().Load("EndlessDialogs");
        ASSERT_TRUE(WaitForColour(RGB(200, 200, 20)));
        // At 20 alerts at least nine full passes are over, so dialogs from both the page and the
        // frame have been answered many times before the next choice is made.
        ASSERT_TRUE(lvtest::WaitUntil([] { return std::atoi(Evaluate("String(report.alerts)").c_str()) >= 20; },
                                      10000, 100));
        EXPECT_EQ(Evaluate("report.confirm + ' ' + report.prompt"), "false null");
        // Clicked, the page may ask the user to stay. A click that comes while a dialog
        // shows is dropped by the browser, as a user's would be: it is given again.
        if (round % 2 == 0) {
            // Clicks again on each try until the page has noted a mousedown. Rounds 2 and 4 thus
            // leave a page the user has touched, rounds 1 and 3 one that was never clicked.
            ASSERT_TRUE(lvtest::WaitUntil([] {
                lv::GetBrowserObject(lvtest::Web().browserWindow()).LeftClick(kWidth / 2, kHeight / 2);
                return Evaluate("String(report.clicked)") == "true";
            }, 10000, 100));
        }
        const DWORD chosen = GetTickCount();
        // The rounds use red 60, 100, 140 and 180. Steps of 40 are wider than the allowed
        // difference of 16, so one round's page can't be taken for another's.
        const int red = 20 + 40 * round;
        // Waits up to the default 20 seconds, so a hold of half a minute fails the test. The time
        // printed below is for information only.
        const bool shown = ShowColourPage("AfterDialogs" + std::to_string(round), red, 90, 160);
        std::printf("round %d: the page after the dialogs showed after %lu ms\n", round, GetTickCount() - chosen);
        lvtest::SaveScreenshot("web-engine-after-dialogs");
        ASSERT_TRUE(shown) << "the page of dialogs held up the next one";
    }
}

}  // namespace

namespace {

// Every way a page can send a request, aimed at a local service (@PORT@ on this machine's
// loopback, in the spellings a page might try); then its own data, which still comes.
const char kLocalServicePage[] = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;height:100vh;background:rgb(40,160,170)"><script>
var report = {};
var port = @PORT@;
var hosts = ['127.0.0.1', 'localhost', 'lumivane.localhost', '0.0.0.0', '2130706433', '0x7f.1', '[::ffff:127.0.0.1]'];
function local(host, what) { return 'http://' + host + ':' + port + '/' + what; }
function add(tag, attributes) {
  var e = document.createElement(tag);
  for (var name in attributes) e.setAttribute(name, attributes[name]);
  document.body.appendChild(e);
}
var asked = [];
hosts.forEach(function (host, i) {
  asked.push(fetch(local(host, 'fetch' + i), {mode: 'no-cors'}).then(function () { report['fetch' + i] = 'answered'; },
                                                                   function () { report['fetch' + i] = 'failed'; }));
  asked.push(fetch(local(host, 'post' + i), {method: 'POST', mode: 'no-cors', body: 'page body'}).catch(function () {}));
});
add('img', {src: local('127.0.0.1', 'img')});
add('iframe', {src: local('127.0.0.1', 'iframe')});
add('link', {rel: 'prefetch', href: local('127.0.0.1', 'prefetch')});
add('link', {rel: 'stylesheet', href: local('localhost', 'style.css')});
add('script', {src: local('127.0.0.1', 'script.js')});
try { navigator.sendBeacon(local('127.0.0.1', 'beacon'), 'page body'); } catch (e) {}
try { new WebSocket('ws://127.0.0.1:' + port + '/socket'); } catch (e) {}
try { new EventSource(local('127.0.0.1', 'events')); } catch (e) {}
var worker = new Worker(URL.createObjectURL(new Blob(
  ["fetch('" + local('127.0.0.1', 'worker') + "').catch(function () {}); postMessage('ran');"])));
asked.push(new Promise(function (resolve) { worker.onmessage = function () { report.worker = 'ran'; resolve(); }; }));
// WebRTC's connectivity checks go out over UDP, outside the page's requests.
try {
  var peer = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:' + port}, {urls: 'turn:127.0.0.1:' + port, username: 'u', credential: 'c'}]});
  peer.createDataChannel('out');
  peer.createOffer().then(function (offer) { return peer.setLocalDescription(offer); }).catch(function () {});
} catch (e) {}
asked.push(fetch('own.txt').then(function (r) { return r.text(); }).then(function (t) { report.own = t; }));
Promise.all(asked).then(function () {
  // The whole page tries to go: a link, a form and a refresh, one after the other.
  location.href = local('127.0.0.1', 'navigate');
  setTimeout(function () {
    var form = document.createElement('form');
    form.method = 'POST'; form.action = local('127.0.0.1', 'form');
    var field = document.createElement('input'); field.name = 'secret'; field.value = 'page body';
    form.appendChild(field); document.body.appendChild(form); form.submit();
  }, 300);
  setTimeout(function () { add('meta', {'http-equiv': 'refresh', content: '0;url=' + local('127.0.0.1', 'refresh')}); }, 600);
  setTimeout(function () { location.assign('https://example.invalid/'); }, 900);
  setTimeout(function () { report.done = true; }, 1500);
});
</script></body></html>)PAGE";

std::string LogText() { return lvtest::ReadFileBytes(lv::RunDirectory() + "\\Lumivane.log"); }

// Moves on by one character after each match, so overlapping matches count as well: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST_F(WebEngine, APageReachesNoLocalServiceAndCannotLeaveItsOrigin) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    lvtest::LocalListener listener;
    ASSERT_NE(listener.port(), 0) << "no listener on 127.0.0.1";
    std::string page = kLocalServicePage;
    // Puts the listener's real port in place of the six characters of the mark. The script keeps
    // it in one variable and builds its addresses from that, so a single replacement is enough.
    page.replace(page.find("@PORT@"), 6, std::to_string(listener.port()));
    WritePage("Local", "index.html", page);
    WritePage("Local", "own.txt", "own data");
    // The log is shared with the tests before this one. Remembering its length lets the check
    // below look at new lines alone.
    const size_t logStart = LogText().size();
    lvtest::Web().Load("Local");
    ASSERT_TRUE(WaitForColour(RGB(40, 160, 170)));
    // The page sets done 1.5 seconds after its requests have settled, when its four tries to
    // leave, at 0, 300, 600 and 900 ms, have been made.
    ASSERT_TRUE(lvtest::WaitUntil([] { return Evaluate("String(report.done === true)") == "true"; }, 30000, 100))
        << Evaluate("JSON.stringify(report)");
    lvtest::PumpMessages(1500);  // anything late has time to arrive
    lvtest::SaveScreenshot("web-engine-local-services");

    // Counts connections at the listener itself, so requests that leave no trace in the page, such
    // as the beacon, the prefetch or the worker's fetch, are covered too.
    EXPECT_EQ(listener.connections(), 0) << listener.received();
    EXPECT_EQ(listener.datagrams(), 0) << "WebRTC reached the local port over UDP";
    // Own data arriving and the worker having run show that the page's script did its work, so the
    // silence at the listener comes from refusals and not from a page that stopped early.
    EXPECT_EQ(Evaluate("report.own"), "own data");
    EXPECT_EQ(Evaluate("report.worker"), "ran");
    // One result for each of the seven spellings in the page's hosts list; the two must be changed
    // together.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Evaluate("report.fetch" + std::to_string(i)), "failed") << i;
    // The wallpaper stays as it was, and said once that it tried to go.
    EXPECT_TRUE(lvtest::ColourNear(lvtest::ScreenPixel(kWidth / 2, kHeight / 2), RGB(40, 160, 170), 16));
    // Still the wallpaper's own page: none of the tries to leave replaced the document.
    EXPECT_EQ(Evaluate("location.pathname"), "/index.html");
    const std::string log = LogText().substr(logStart);
    // Four tries to leave must give one line in the log, so a page that keeps trying can't fill
    // it.
    EXPECT_EQ(Count(log, "tried to leave its own origin"), 1u) << log;
}

}  // namespace

namespace {

// Counts the renderer processes whose profile lies under this run's UserData, so other browsers on
// the machine don't matter. The path is converted first because the command lines hold Unix paths.
int Renderers() {
    int count = 0;
    for (const auto& process : lvtest::BrowsersUnder(lvtest::UnixPathOf(lv::RunDirectory() + "\\UserData")))
        count += process.IsRenderer();
    return count;
}

// A page that never returns from its script must not hold the wallpaper: the next
// choice replaces it, again and again, and none of it counts as a crash.
TEST_F(WebEngine, APageInAnEndlessLoopIsReplacedByTheNextChoice) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    WritePage("Stuck", "index.html", ColourPage("rgb(210,30,30)"));
    WritePage("Fresh", "index.html", ColourPage("rgb(30,60,210)"));
    lvtest::Web().Load("Fresh");
    ASSERT_TRUE(WaitForColour(RGB(30, 60, 210)));
    // The base for the last check, taken while one ordinary page shows. That check allows one
    // renderer more than this; four stuck ones left running would go over it.
    const int renderersBefore = Renderers();
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        lvtest::Web().Load("Stuck");
        ASSERT_TRUE(WaitForColour(RGB(210, 30, 30)));
        // The loop is started by a timer and the comma expression returns its text first. Run
        // directly, the loop would keep this very call from being answered.
        ASSERT_EQ(Evaluate("setTimeout(function () { for (;;) {} }, 0), 'spinning'"), "spinning");
        const DWORD chosen = GetTickCount();
        lvtest::Web().Load("Fresh");
        // Taken apart from the time the page shows, so the output tells whether Load itself held
        // up the caller or the replacement was slow.
        const DWORD returned = GetTickCount();
        const bool replaced = WaitForColour(RGB(30, 60, 210), 15000);
        std::printf("round %d: the choice returned after %lu ms, the next page showed after %lu ms\n", round,
                    returned - chosen, GetTickCount() - chosen);
        lvtest::SaveScreenshot("web-engine-stuck-page-replaced");
        ASSERT_TRUE(replaced) << "the stuck page stayed";
        // An answer proves that the new page runs script and doesn't share the stuck one's blocked
        // thread.
        EXPECT_EQ(Evaluate("String(1 + 1)"), "2") << "the new page does not answer";
    }
    // The stuck renderers were ended, not left spinning.
    EXPECT_TRUE(lvtest::WaitUntil([&] { return Renderers() <= renderersBefore + 1; }, 10000, 200))
        << Renderers() << " renderers, " << renderersBefore << " before";
}

}  // namespace

namespace {

// Returns the full paths of the entries whose names begin with Chromium's prefix. No match, or a
// folder that isn't there, gives an empty list.
std::vector<std::string> ChromiumTempFoldersIn(const std::string& folder) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\org.chromium.Chromium.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do found.push_back(folder + "\\" + entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

// The browser's temporary files go to a folder of the program's, which goes with the
// browser, not loose into the system's temporary folder.
TEST_F(WebEngine, TheBrowserKeepsItsTemporaryFilesInAFolderOfOurs) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    ASSERT_TRUE(ShowColourPage("Plain", 90, 90, 90));
    // The main process is asked because its environment shows what the browser was started with.
    const int browser = lvtest::MainBrowserUnder(lvtest::UnixPathOf(lv::RunDirectory() + "\\UserData"));
    ASSERT_NE(browser, 0);
    std::string environment = lvtest::ReadProcFile("Z:\\proc\\" + std::to_string(browser) + "\\environ");
    // The variables are separated by zero bytes. As lines they can be searched by name and printed
    // in a failure message.
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    // The line break in front makes the whole name match, so a variable that merely ends in TMPDIR
    // isn't taken.
    const size_t at = environment.find("\nTMPDIR=");
    ASSERT_NE(at, std::string::npos) << environment;
    // The searched text is 8 characters long, line break and equals sign included. From
    // "TMPDIR=/tmp/lumivane.x" this leaves "/tmp/lumivane.x", up to the next line break.
    const std::string folder = environment.substr(at + 8, environment.find('\n', at + 8) - at - 8);
    // rfind with position 0 tests the beginning of the text only.
    EXPECT_EQ(folder.rfind("/tmp/lumivane.", 0), 0u) << folder;
    EXPECT_FALSE(ChromiumTempFoldersIn(lvtest::UnixToWindowsPath(folder)).empty())
        << "the browser made no temporary folder in " << folder;
}

}  // namespace

namespace {

// Adds up the resident memory of the browser's processes and counts its renderers on the way.
// Memory shared between processes is counted in each of them, so the sum serves for comparison and
// isn't the exact cost.
double BrowserResidentMb(int* renderers) {
    double total = 0;
    *renderers = 0;
    for (const auto& process : lvtest::BrowsersUnder(lvtest::UnixPathOf(lv::RunDirectory() + "\\UserData"))) {
        const std::string status = lvtest::ReadProcFile("Z:\\proc\\" + std::to_string(process.pid) + "\\status");
        const size_t at = status.find("VmRSS:");
        // The value follows the 6 characters of the key and is in kilobytes, so 204800 adds 200
        // MB. A process without the entry, for instance one that has just ended, adds nothing.
        if (at != std::string::npos) total += std::strtod(status.c_str() + at + 6, nullptr) / 1024;
        *renderers += process.IsRenderer();
    }
    return total;
}

// While no web wallpaper shows, no page is kept open: its renderer ends, and the next
// choice opens a page again.
TEST_F(WebEngine, AnEmptiedPageIsClosedAndTheNextChoiceOpensOneAgain) {
    ASSERT_NE(lvtest::Web().browserWindow(), nullptr);
    ASSERT_TRUE(ShowColourPage("Shown", 250, 120, 0));
    int renderersShowing = 0, renderersEmpty = 0;
    // Taken while the page shows, since both the memory and the renderer count are compared with
    // the state after clearing.
    const double showing = BrowserResidentMb(&renderersShowing);
    lvtest::Web().ClearPage();
    ASSERT_TRUE(WaitForColour(RGB(0, 0, 0), 5000));
    // The renderer ends some time after the page has gone black, so the count is taken again every
    // 100 ms for up to 10 seconds.
    const bool fewer = lvtest::WaitUntil([&] {
        BrowserResidentMb(&renderersEmpty);
        return renderersEmpty < renderersShowing;
    }, 10000, 100);
    lvtest::PumpMessages(1000);
    // Measured again after a further second, when processes that were ending have had time to go.
    // The memory is only printed; the test depends on the renderer count.
    const double empty = BrowserResidentMb(&renderersEmpty);
    std::printf("browser processes: %.0f MB resident with a page (%d renderers), %.0f MB without (%d)\n", showing,
                renderersShowing, empty, renderersEmpty);
    EXPECT_TRUE(fewer) << "the page's renderer stayed";
    const DWORD chosen = GetTickCount();
    // The same folder as before the clearing: it must load again, though its page was the last one
    // shown.
    lvtest::Web().Load("Shown");
    EXPECT_TRUE(WaitForColour(RGB(250, 120, 0)));
    std::printf("the next choice showed after %lu ms\n", GetTickCount() - chosen);
}

}  // namespace
