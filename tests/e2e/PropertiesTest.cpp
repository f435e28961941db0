// A web wallpaper's settings window driven by hand: the real program in the desktop
// stand-in and the real browser. The fixture page paints what it received into squares
// along the screen's right edge, so every change is seen where the user sees it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "PanelDriver.h"
#include "ToolkitTest.h"

namespace {

using namespace lvtest;

// Squares 100 x 60 at the right edge, one for each report.
constexpr char kReportPage[] = R"HTML(<!DOCTYPE html><html><body style="margin:0;height:100vh;background:#000">
<script>
var got = {}, lastKeys = 0;
var squares = [];
for (var i = 0; i < 6; ++i) {
  var d = document.createElement('div');
  d.style.cssText = 'position:absolute;right:0;width:100px;height:60px;top:' + (20 + 70 * i) + 'px';
  document.body.appendChild(d);
  squares.push(d);
}
function rgb(r, g, b) { return 'rgb(' + [r, g, b].map(function (v) { return Math.max(0, Math.min(255, Math.round(v))); }).join(',') + ')'; }
function show() {
  var c = String(got.tint || '0 0 0').split(' ').map(Number);
  squares[0].style.background = rgb(c[0] * 255, c[1] * 255, c[2] * 255);
  squares[1].style.background = rgb(got.speed * 20, typeof got.speed === 'number' ? 0 : 255, 0);
  squares[2].style.background = got.glow === true ? rgb(0, 200, 0) : got.glow === false ? rgb(200, 0, 0) : rgb(0, 0, 200);
  var shape = { square: 60, circle: 120, star: 180 }[got.shape];
  squares[3].style.background = shape ? rgb(0, 0, shape) : rgb(255, 255, 255);
  var text = got.caption;
  squares[4].style.background = typeof text === 'string' ? rgb(text.length * 20, text.length ? text.charCodeAt(0) : 0, 0) : rgb(0, 0, 255);
  squares[5].style.background = rgb(lastKeys * 20, 0, 0);
}
window.wallpaperPropertyListener = {
  applyUserProperties: function (properties) {
    var keys = Object.keys(properties);
    lastKeys = keys.length;
    keys.forEach(function (key) { got[key] = properties[key].value; });
    show();
  }
};
</script></body></html>)HTML";

// The test's texts are GBK: what is not ASCII is written as JSON escapes.
constexpr char kKindsProject[] = R"JSON({
  "title" : "Kinds \u79cd\u7c7b",
  "general": { "properties": {
    "tint": { "order": 0, "text": "<b>Tint</b>", "type": "color", "value": "0 0 1" },
    "speed": { "order": 1, "text": "Speed", "type": "slider", "min": 0, "max": 10, "step": 1, "value": 3 },
    "glow": { "order": 2, "text": "Glow", "type": "bool", "value": true },
    "glowsize": { "order": 3, "text": "Glow<br>size", "type": "slider", "min": 0, "max": 100, "step": 5, "value": 50,
                  "condition": "glow.value == true" },
    "shape": { "order": 4, "text": "Shape", "type": "combo", "value": "square",
               "options": [ { "label": "Square", "value": "square" }, { "label": "Circle", "value": "circle" },
                            { "label": "Star", "value": "star" } ] },
    "points": { "order": 5, "text": "Points", "type": "slider", "min": 3, "max": 9, "value": 5,
                "condition": "(shape.value == 'star') && !(glow.value != true && false)" },
    "caption": { "order": 6, "text": "Caption", "type": "textinput", "value": "" },
    "picture": { "order": 7, "text": "Picture", "type": "file", "value": "a.png" },
    "mystery": { "order": 8, "text": "<img src=x>", "type": "scenetexture", "value": "m", "condition": "speed.value > 3" }
  } }
})JSON";

// Shows what it can: a few sound rows among broken ones.
constexpr char kBrokenProject[] = R"JSON({
  "title": 42,
  "general": { "properties": {
    "a": 5,
    "b": { "type": "slider", "min": "x", "max": null, "value": "loud", "order": "first" },
    "c": { "type": "combo", "options": "none", "value": {} },
    "d": { "type": "bool", "value": "maybe", "text": 123 },
    "e": { "type": 7 },
    "f": { "type": "color", "value": "red", "condition": "this.constructor.constructor('x')()" },
    "g": { "type": "slider", "min": 0, "max": 10, "value": 4, "order": 2 }
  } }
})JSON";

constexpr int kReportX = 1280 - 50;
int ReportY(int square) { return 20 + 70 * square + 30; }
COLORREF Report(int square) { return ScreenPixel(kReportX, ReportY(square)); }
bool ReportShows(int square, COLORREF colour) {
    return WaitUntil([&] { return ColourNear(Report(square), colour, 10); }, 15000, 50);
}

HWND PropertiesWindowOf(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowClass(w) == "Lumivane.PropertiesWindow"; });
}

// Right-clicks a web list item and chooses "设置…" (the menu's second item).
HWND OpenProperties(PanelDriver& panel, int item, const char* menuShot = nullptr) {
    panel.ClickItem("图标列表框EX1", item, true);
    if (!WaitUntil([&] { return OpenMenuOf(panel.processId()) != nullptr; }, 5000)) return nullptr;
    PumpMessages(200);
    if (menuShot) SaveScreenshot(menuShot);
    ClickMenuItem(panel.processId(), 2);
    HWND window = nullptr;
    WaitUntil([&] { return (window = PropertiesWindowOf(panel.processId())) != nullptr; }, 10000);
    PumpMessages(300);
    return window;
}

// The window with the keyboard focus on the program's foreground thread, if it is in front.
HWND FocusOf(DWORD processId) {
    HWND front = GetForegroundWindow();
    DWORD owner = 0;
    const DWORD thread = front ? GetWindowThreadProcessId(front, &owner) : 0;
    GUITHREADINFO info{sizeof info};
    if (owner != processId || !GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

bool Closed(const PanelDriver& panel) {
    return WaitUntil([&] { return PropertiesWindowOf(panel.processId()) == nullptr; }, 5000);
}

LRESULT Ask(HWND window, UINT message) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

bool Shown(const PanelDriver& window, const std::string& name) {
    HWND control = window.Control(name);
    return control && IsWindowVisible(control);
}

std::string SavedValues(const RunningPanel& program, const std::string& file) {
    return ReadFileBytes(program.run() / "WallpaperSettings" + "\\" + file);
}

void ClickAt(const PanelDriver& window, const std::string& name, double fraction) {
    RECT r{};
    GetWindowRect(window.Control(name), &r);
    Click(POINT{r.left + static_cast<int>((r.right - r.left) * fraction), (r.top + r.bottom) / 2});
    window.Idle();
}

class PropertiesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_.AddWebWallpaper("a-kinds", kReportPage);
        WriteFileBytes(program_.Weidong() + "\\a-kinds\\project.json", kKindsProject);
        program_.AddWebWallpaper("b-broken", kReportPage);
        program_.AddWebWallpaper("c-plain", kReportPage);
        // More rows than the screen holds.
        program_.AddWebWallpaper("d-many", kReportPage);
        std::string many = R"({"general": {"properties": {)";
        for (int i = 0; i < 60; ++i)
            many += (i ? "," : "") + std::string("\"k") + std::to_string(i) + R"(": {"type": "bool", "order": )" +
                    std::to_string(i) + "}";
        WriteFileBytes(program_.Weidong() + "\\d-many\\project.json", many + "}}}");
        WriteFileBytes(program_.Weidong() + "\\b-broken\\project.json", kBrokenProject);
        for (const char* sample : {"grid", "spectrum"})
            CopyTree(SourceDirectory() + "\\samples\\" + sample, program_.Weidong() + "\\" + sample);
        // Saved values of the wrong type are dropped for the defaults.
        MakeDirectories(program_.run() / "WallpaperSettings");
        WriteFileBytes(program_.run() / "WallpaperSettings" + "\\b-broken.json", R"({"g": "loud", "d": 3})");
        program_.WriteSettings({{"动态壁纸", "0"}});
    }

    // Starts the program, shows the web list and the fixture page.
    void StartWithKinds() {
        ASSERT_TRUE(program_.Start());
        PanelDriver& panel = program_.panel();
        ASSERT_TRUE(WaitUntil([&] { return panel.BrowserReported(); }, 30000)) << "the browser never came";
        ASSERT_TRUE(WaitUntil([&] { return panel.Width() == 844; }, 3000));
        ASSERT_EQ(panel.ItemCount("图标列表框EX1"), 6);
        panel.ClickItem("图标列表框EX1", 1);
        ASSERT_EQ(SavedSetting(program_.run(), "Catalog"), program_.Weidong() + "\\a-kinds\\index.html");
    }

    RunningPanel program_{true};
};

TEST_F(PropertiesWindowTest, EveryKindReachesThePageIsSavedAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartWithKinds());
    PanelDriver& panel = program_.panel();
    // The first call carries every value.
    bool first = ReportShows(1, RGB(60, 0, 0));
    if (!first) SaveScreenshot("e2e-properties-first-call");
    ASSERT_TRUE(first) << "speed 3 never reached the page";
    EXPECT_TRUE(ReportShows(0, RGB(0, 0, 255)));
    EXPECT_TRUE(ReportShows(2, RGB(0, 200, 0)));
    EXPECT_TRUE(ReportShows(3, RGB(0, 0, 60)));
    EXPECT_TRUE(ReportShows(4, RGB(0, 0, 0)));

    HWND hwnd = OpenProperties(panel, 1, "e2e-properties-menu");
    ASSERT_NE(hwnd, nullptr) << "no settings window";
    PanelDriver window(hwnd, panel.processId());
    EXPECT_EQ(WindowText(hwnd), "Kinds 种类");
    EXPECT_FALSE(IsWindowEnabled(panel.panel())) << "the window is not modal";
    EXPECT_NE(GetPropA(hwnd, "Halvo.WndShadow"), nullptr) << "no drop shadow";
    EXPECT_EQ(window.Caption("标签:tint"), "Tint") << "tags stripped";
    EXPECT_EQ(window.Caption("标签:glowsize"), "Glow\nsize") << "<br> a line break";
    EXPECT_EQ(window.Caption("标签:mystery"), "mystery") << "a label that is no plain text shows the key";
    EXPECT_EQ(window.Caption("picture"), "a.png");
    EXPECT_EQ(window.Caption("数值:speed"), "3");
    EXPECT_TRUE(Shown(window, "mystery")) << "a condition we do not understand hides nothing";
    EXPECT_TRUE(Shown(window, "glowsize"));
    EXPECT_FALSE(Shown(window, "points"));
    SaveScreenshot("e2e-properties-kinds");

    // Slider: a click takes the thumb there, End to the maximum.
    ClickAt(window, "speed", 0.5);
    window.Key(VK_END);
    EXPECT_TRUE(ReportShows(1, RGB(200, 0, 0))) << "speed 10 never reached the page";
    EXPECT_TRUE(ReportShows(5, RGB(20, 0, 0))) << "a change carries more than its key";
    EXPECT_EQ(window.Caption("数值:speed"), "10");
    window.Key(VK_LEFT);
    EXPECT_TRUE(ReportShows(1, RGB(180, 0, 0)));
    EXPECT_EQ(Ask(window.Control("speed"), TBM_GETPOS), 9);

    // Check box, with the row it conditions.
    window.Click("glow");
    EXPECT_TRUE(ReportShows(2, RGB(200, 0, 0)));
    EXPECT_TRUE(WaitUntil([&] { return !Shown(window, "glowsize"); }, 3000)) << "glow off: glow size still shown";
    window.Click("glow");
    EXPECT_TRUE(ReportShows(2, RGB(0, 200, 0)));
    EXPECT_TRUE(WaitUntil([&] { return Shown(window, "glowsize"); }, 3000));
    window.Key(VK_SPACE);
    EXPECT_TRUE(ReportShows(2, RGB(200, 0, 0))) << "Space does not tick the focused box";

    // Drop-down list: chosen with the mouse, then with the arrows.
    window.Click("shape");
    ASSERT_TRUE(WaitUntil([&] { return OpenMenuOf(panel.processId()) != nullptr; }, 5000));
    PumpMessages(200);
    ClickMenuItem(panel.processId(), 3);
    EXPECT_TRUE(ReportShows(3, RGB(0, 0, 180))) << "star never reached the page";
    EXPECT_TRUE(WaitUntil([&] { return Shown(window, "points"); }, 3000)) << "star: points not shown";
    EXPECT_NE(window.Caption("shape").find("Star"), std::string::npos);
    window.Key(VK_UP);
    EXPECT_TRUE(ReportShows(3, RGB(0, 0, 120)));
    EXPECT_TRUE(WaitUntil([&] { return !Shown(window, "points"); }, 3000));
    window.Key(VK_DOWN);
    EXPECT_TRUE(ReportShows(3, RGB(0, 0, 180)));

    // Colour: the swatch opens ColorWindow; a pick reaches the page and the swatch.
    window.Click("tint");
    HWND colours = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (colours = FindVisibleWindowOf(panel.processId(), [](HWND w) {
                                           return WindowClass(w) == "Lumivane.ColorWindow";
                                       })) != nullptr; }, 5000));
    PumpMessages(300);
    RECT r{};
    GetWindowRect(colours, &r);
    Click(POINT{r.left + 60, r.top + 90});
    PumpMessages(300);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(colours) || !IsWindowVisible(colours); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !ColourNear(Report(0), RGB(0, 0, 255), 10); }, 10000)) << "no colour picked";
    RECT swatch{};
    GetWindowRect(window.Control("tint"), &swatch);
    PumpMessages(500);
    EXPECT_TRUE(ColourNear(Report(0), ScreenPixel((swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2), 12))
        << "the page and the swatch show different colours";
    const COLORREF picked = Report(0);
    // The keys below go where the keyboard focus is: back on the swatch, in front, as the
    // colour window left it.
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(panel.processId()) == window.Control("tint"); }, 5000))
        << "the focus did not come back to the swatch";

    // Tab goes through the rows shown (glow size is hidden, points shown) to the text box.
    for (int i = 0; i < 5; ++i) window.Key(VK_TAB);
    TypeText(L"Hi");
    window.Idle();
    EXPECT_TRUE(ReportShows(4, RGB(40, 'H', 0))) << "the text never reached the page";
    EXPECT_EQ(window.EditContent("caption"), "Hi");
    SaveScreenshot("e2e-properties-changed");

    const std::string saved = SavedValues(program_, "a-kinds.json");
    EXPECT_NE(saved.find("\"speed\": 9"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"caption\": \"Hi\""), std::string::npos) << saved;
    EXPECT_FALSE(FileExists(program_.Weidong() + "\\a-kinds\\settings.json"));

    // Enter in the text box closes and keeps what was set.
    window.Key(VK_RETURN);
    ASSERT_TRUE(Closed(panel));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(panel.panel()) != FALSE; }, 3000));

    // Every load starts with the saved values, in its first call.
    ASSERT_TRUE(program_.Close());
    ASSERT_TRUE(program_.Start());
    PanelDriver& again = program_.panel();
    // A new browser can take longer to come than a page to repaint, on a busy machine.
    ASSERT_TRUE(WaitUntil([&] { return again.BrowserReported(); }, 30000)) << "the browser never came back";
    EXPECT_TRUE(ReportShows(1, RGB(180, 0, 0))) << "the saved speed did not come back";
    EXPECT_TRUE(ReportShows(2, RGB(200, 0, 0)));
    EXPECT_TRUE(ReportShows(3, RGB(0, 0, 180)));
    EXPECT_TRUE(ReportShows(4, RGB(40, 'H', 0)));
    EXPECT_TRUE(ReportShows(0, picked));
    ASSERT_TRUE(WaitUntil([&] { return again.Width() == 844; }, 3000));
    hwnd = OpenProperties(again, 1);
    ASSERT_NE(hwnd, nullptr);
    PanelDriver reopened(hwnd, again.processId());
    EXPECT_EQ(Ask(reopened.Control("speed"), TBM_GETPOS), 9);
    EXPECT_FALSE(reopened.Ticked("glow"));
    EXPECT_TRUE(Shown(reopened, "points"));
    EXPECT_FALSE(Shown(reopened, "glowsize"));

    // "恢复默认" puts back project.json's values, on the page too.
    reopened.Click("恢复默认");
    EXPECT_TRUE(ReportShows(1, RGB(60, 0, 0)));
    EXPECT_TRUE(ReportShows(2, RGB(0, 200, 0)));
    EXPECT_TRUE(ReportShows(3, RGB(0, 0, 60)));
    EXPECT_TRUE(ReportShows(4, RGB(0, 0, 0)));
    EXPECT_TRUE(ReportShows(0, RGB(0, 0, 255)));
    EXPECT_EQ(Ask(reopened.Control("speed"), TBM_GETPOS), 3);
    EXPECT_TRUE(reopened.Ticked("glow"));
    EXPECT_TRUE(Shown(reopened, "glowsize"));
    EXPECT_FALSE(Shown(reopened, "points"));
    EXPECT_EQ(reopened.EditContent("caption"), "");
    reopened.Key(VK_ESCAPE);
    ASSERT_TRUE(Closed(again));

    // A malformed project.json shows what it can; the saved values of the wrong type go.
    hwnd = OpenProperties(again, 2);
    ASSERT_NE(hwnd, nullptr) << "no window for the malformed project.json";
    PanelDriver broken(hwnd, again.processId());
    EXPECT_EQ(WindowText(hwnd), "b-broken") << "a title that is no text: the folder name";
    EXPECT_EQ(Ask(broken.Control("g"), TBM_GETPOS), 4) << "a saved text for a slider was not dropped";
    EXPECT_FALSE(broken.Ticked("d"));
    EXPECT_TRUE(Shown(broken, "f")) << "a script condition hid its row";
    EXPECT_EQ(broken.Control("a"), nullptr);
    SaveScreenshot("e2e-properties-broken");
    // Its folder goes: the window closes.
    RemoveTree(program_.Weidong() + "\\b-broken");
    EXPECT_TRUE(Closed(again)) << "the window stayed for a folder that is gone";
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(again.panel()) != FALSE; }, 3000));

    // A wallpaper without properties gets no settings item: the menu has one.
    again.ClickItem("图标列表框EX1", 3, true);
    ASSERT_TRUE(WaitUntil([&] { return OpenMenuOf(again.processId()) != nullptr; }, 5000));
    PumpMessages(200);
    RECT menu{};
    GetWindowRect(OpenMenuOf(again.processId()), &menu);
    EXPECT_LT(menu.bottom - menu.top, 2 * 25 + 13) << "a settings item for a wallpaper without properties";
    again.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return OpenMenuOf(again.processId()) == nullptr; }, 3000));

    // A window of more rows than fit stays on the screen with its button.
    hwnd = OpenProperties(again, 4);
    ASSERT_NE(hwnd, nullptr);
    {
        PanelDriver many(hwnd, again.processId());
        RECT r{}, button{};
        GetWindowRect(hwnd, &r);
        GetWindowRect(many.Control("恢复默认"), &button);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
        EXPECT_TRUE(button.top >= r.top && button.bottom <= r.bottom) << "the button is off the window";
        EXPECT_TRUE(Shown(many, "k0"));
        EXPECT_FALSE(Shown(many, "k59"));
        SaveScreenshot("e2e-properties-many");
        many.Key(VK_ESCAPE);
        ASSERT_TRUE(Closed(again));
    }

    // The samples, each with its window.
    for (int item : {5, 6}) {
        hwnd = OpenProperties(again, item);
        ASSERT_NE(hwnd, nullptr) << "no window for sample " << item;
        PumpMessages(500);
        SaveScreenshot(item == 5 ? "e2e-properties-grid" : "e2e-properties-spectrum");
        PanelDriver sample(hwnd, again.processId());
        sample.Key(VK_ESCAPE);
        ASSERT_TRUE(Closed(again));
    }
}

}  // namespace
