/*
 * Turns control names and item numbers into screen points to click, and reads state back through
 * window messages with a time limit or from screen pixels. RunningPanel stages files in the run
 * directory, and its Start launches the program and creates the PanelDriver, which holds just the
 * panel's window and the process id. Windows are looked up afresh on each call, so no control
 * handle can go stale between steps. Files the program needs at start-up must be staged before
 * Start, and panel() may be used only while the driver exists: after Start found a window, until
 * Close or WaitForEnd drops it.
 */
#include "PanelDriver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "ToolkitTest.h"
#include "settings/Settings.h"

#include <shlobj.h>

namespace lvtest {
namespace {
RECT ScreenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Travels through the LPARAM of the enumeration callbacks: process goes in, found comes out and
// stays null when nothing matches.
struct HostSearch {
    DWORD process;
    HWND found;
};

// Serves both the top-level and the child enumeration; FALSE stops the one it runs in at the first
// match.
BOOL CALLBACK CheckHost(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<HostSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && WindowClass(window) == "Lumivane.HostWindow") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Tests the window itself, then its descendants at every depth. A match among the children ends
// only the inner enumeration, so found decides whether the outer one goes on.
BOOL CALLBACK SearchTopLevel(HWND top, LPARAM p) {
    if (!CheckHost(top, p)) return FALSE;
    EnumChildWindows(top, CheckHost, p);
    return reinterpret_cast<HostSearch*>(p)->found ? FALSE : TRUE;
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Gives -1 when the window is missing, hung or silent for 5 s. That equals LB_ERR, so the list
// readers handle a failed call and an empty answer alike.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
    return static_cast<LRESULT>(result);
}
}  // namespace

HWND PanelDriver::Control(const std::string& name) const { return FindControl(panel_, name); }

HWND PanelDriver::Host() const {
    // Once embedded the host lives inside the shell's windows: search them too.
    HostSearch search{process_, nullptr};
    EnumWindows(SearchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND PanelDriver::VideoSurface() const {
    HWND host = Host();
    return host ? FindControl(host, "外形框2") : nullptr;
}

// Any child window on the surface counts; without the browser's files this stays false.
bool PanelDriver::BrowserReported() const {
    HWND host = Host();
    HWND surface = host ? FindControl(host, "外形框1") : nullptr;
    return surface && GetWindow(surface, GW_CHILD) != nullptr;
}

void PanelDriver::Focus() const {
    SetForegroundWindow(panel_);
    // The result is dropped: after 2 s the caller goes on even if another window kept the
    // foreground.
    WaitUntil([&] { return GetForegroundWindow() == panel_; }, 2000);
}

void PanelDriver::Idle() const {
    // Input reaches the program through the X server: give it a moment to arrive first.
    PumpMessages(60);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, process_);
    if (!process) return;
    WaitForInputIdle(process, 5000);
    CloseHandle(process);
}

void PanelDriver::Click(const std::string& name) const {
    HWND control = Control(name);
    if (!control) return;
    // The namespace is needed here, as the member Click hides the free function of that name.
    lvtest::Click(Middle(ScreenRectOf(control)));
    Idle();
}

// Items count from 1 and list box indexes from 0, so item 1 asks for index 0. The rectangle comes
// back in the list's client coordinates and must be converted before a click. A missing list or
// item gives {-1, -1}.
POINT PanelDriver::ItemPoint(const std::string& list, int item) const {
    HWND control = Control(list);
    RECT r{};
    if (!control || Ask(control, LB_GETITEMRECT, static_cast<WPARAM>(item - 1), reinterpret_cast<LPARAM>(&r)) != 1)
        return POINT{-1, -1};
    POINT middle = Middle(r);
    ClientToScreen(control, &middle);
    return middle;
}

void PanelDriver::ClickItem(const std::string& list, int item, bool right) const {
    lvtest::Click(ItemPoint(list, item), right);
    Idle();
}

void PanelDriver::DoubleClickItem(const std::string& list, int item) const {
    lvtest::DoubleClick(ItemPoint(list, item));
    Idle();
}

void PanelDriver::Key(WORD virtualKey) const {
    PressKey(virtualKey);
    Idle();
}

std::string PanelDriver::Caption(const std::string& name) const {
    HWND control = Control(name);
    // Zeroed first, so a missing control reads as ""; longer captions are cut at 255 bytes plus
    // the terminator.
    char text[256] = {};
    if (control) SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                     SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

std::string PanelDriver::EditContent(const std::string& name) const {
    HWND edit = FindWindowExA(Control(name), nullptr, "Edit", nullptr);
    char text[64] = {};
    if (edit) SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 3000, nullptr);
    return text;
}

// A missing control answers -1, which reads as not ticked.
bool PanelDriver::Ticked(const std::string& name) const { return Ask(Control(name), BM_GETCHECK) == BST_CHECKED; }

int PanelDriver::SliderPosition() const { return static_cast<int>(Ask(Control("音量"), TBM_GETPOS)); }

int PanelDriver::ItemCount(const std::string& list) const { return static_cast<int>(Ask(Control(list), LB_GETCOUNT)); }

int PanelDriver::Selection(const std::string& list) const {
    LRESULT index = Ask(Control(list), LB_GETCURSEL);
    // Index 0 becomes 1, while LB_ERR and a failed call, both -1, become 0.
    return index < 0 ? 0 : static_cast<int>(index) + 1;
}

// The tick is read from the item data: above 0 means ticked. Data 0, 1, 0 gives {2}. A count of -1
// skips the loop, so a missing list has no marks.
std::vector<int> PanelDriver::MarkedItems() const {
    HWND list = Control("超级列表框1");
    std::vector<int> marked;
    int count = static_cast<int>(Ask(list, LB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        if (Ask(list, LB_GETITEMDATA, static_cast<WPARAM>(i)) > 0) marked.push_back(i + 1);
    }
    return marked;
}

int PanelDriver::Width() const {
    RECT r = ScreenRectOf(panel_);
    return r.right - r.left;
}

POINT PanelDriver::PlaceInPanel(const std::string& name) const {
    RECT r = ScreenRectOf(Control(name));
    POINT place{r.left, r.top};
    ScreenToClient(panel_, &place);
    return place;
}

COLORREF PanelDriver::SkinColour() const {
    RECT r = ScreenRectOf(panel_);
    // A rectangle's bottom lies just outside the window, so bottom - 1 is its last row.
    return ScreenPixel(r.left + 100, r.bottom - 1);
}

// On a 1024 x 768 screen this is (904, 618); the panel and other windows must leave that spot
// uncovered.
COLORREF WallpaperPixel() { return ScreenPixel(GetSystemMetrics(SM_CXSCREEN) - 120, GetSystemMetrics(SM_CYSCREEN) - 150); }

// Samples every 7th pixel both ways: 300 x 200 takes 43 columns by 29 rows. Multiplying by 31
// makes the order count, so colours that swap places change the sum too; overflow simply wraps.
unsigned long long AreaChecksum(int x, int y, int width, int height) {
    unsigned long long sum = 0;
    for (int dy = 0; dy < height; dy += 7) {
        for (int dx = 0; dx < width; dx += 7) sum = sum * 31 + ScreenPixel(x + dx, y + dy);
    }
    return sum;
}

std::string AutorunLink() {
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, folder, CSIDL_STARTUP, FALSE);
    return std::string(folder) + "\\VOV.lnk";
}

std::string SavedSetting(const RunDirectoryFixture& run, const char* key) {
    return lv::ReadProfileString(run / "Settings.ini", "Catalog", key, "<none>");
}

std::string PanelClip(const std::string& name) { return BuildDirectory() + "\\panel-clips\\" + name; }

}  // namespace lvtest

namespace lvtest {

RunningPanel::RunningPanel(bool withBrowser, bool quickMinute, ProgramBuild build) : program_(build) {
    if (quickMinute) {
        // FALSE lets the copy replace a program already there; this must happen before Start runs
        // it.
        CopyFileA((BuildDirectory() + "\\tests\\quick-minute\\Lumivane.exe").c_str(), run().programPath().c_str(), FALSE);
    }
    if (!withBrowser) return;
    const std::string dir = run().path();
    MakeDirectories(dir + "\\Cef3-Library");
    CopyFileA((DistDirectory() + "\\Installer32.dll").c_str(), (dir + "\\Installer32.dll").c_str(), FALSE);
    CopyFileA((DistDirectory() + "\\Cef3-Library\\libtransfer.dll").c_str(),
              (dir + "\\Cef3-Library\\libtransfer.dll").c_str(), FALSE);
}

RunningPanel::~RunningPanel() {
    // Wait(0) only polls, so a program that has ended or was never started is left alone.
    if (copy_ && copy_->Wait(0) == STILL_ACTIVE) Close();
}

void RunningPanel::AddClip(const std::string& clip, const std::string& asName) const {
    MakeDirectories(Dongtai());
    // An empty asName keeps the clip's own name; another name lets one clip be listed twice.
    CopyFileA(PanelClip(clip).c_str(), (Dongtai() + "\\" + (asName.empty() ? clip : asName)).c_str(), FALSE);
}

void RunningPanel::AddWebWallpaper(const std::string& folder, const std::string& html) const {
    MakeDirectories(Weidong() + "\\" + folder);
    WriteFileBytes(Weidong() + "\\" + folder + "\\index.html", html);
}

void RunningPanel::WriteSettings(const std::vector<std::pair<const char*, std::string>>& keys) const {
    for (const auto& [key, value] : keys) lv::WriteProfileStringAtomic(run() / "Settings.ini", "Catalog", key, value.c_str());
}

bool RunningPanel::Start(DWORD timeoutMs) {
    // Dropped first, so a failed start leaves no driver pointing at an earlier run's window.
    driver_.reset();
    if (!shell_.started()) {
        std::printf("the desktop stand-in never showed its desktop\n");
        return false;
    }
    // timeoutMs limits this wait and the one below separately, so a start can take up to twice
    // that long.
    HWND window = program_.StartAndWaitForPanel(&copy_, timeoutMs);
    if (!window) return false;
    // Up means shown at full opacity (the panel may fade in) and taking input.
    bool up = WaitUntil([&] {
        BYTE alpha = 255;
        DWORD flags = 0;
        bool layered = GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED;
        // Only a layered window with an alpha below 255 counts as still fading; a window without
        // layering is opaque already.
        if (layered && GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha < 255)
            return false;
        return IsWindowVisible(window) && IsWindowEnabled(window);
    }, timeoutMs);
    // Made even when the panel never came fully up, so that Close can still post WM_CLOSE to it.
    driver_ = std::make_unique<PanelDriver>(window, copy_->id);
    driver_->Focus();
    PumpMessages(300);
    return up;
}

// copy_ is kept after the end, so a later Close sees the ended process and returns true without
// posting anything.
bool RunningPanel::WaitForEnd(DWORD timeoutMs) {
    if (!copy_ || copy_->Wait(timeoutMs) == STILL_ACTIVE) return false;
    driver_.reset();
    return true;
}

// Without a driver no WM_CLOSE is posted, and a running program is only waited for. One still
// running after 15 s is killed and the result is false, so false means it did not end by itself.
bool RunningPanel::Close() {
    if (!copy_) return true;
    if (driver_) PostMessageA(driver_->panel(), WM_CLOSE, 0, 0);
    bool ended = copy_->Wait(15000) != STILL_ACTIVE;
    if (!ended) copy_->Kill();
    driver_.reset();
    return ended;
}

HWND OpenMenuOf(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowClass(w) == "Lumivane.PopupMenu"; });
}

namespace {
// Must match the sizes the program draws its menu with: both the clicks and the tick reading rest
// on them.
constexpr int kMenuItemHeight = 25, kMenuPadding = 3, kMenuIconColumn = 25;

// Top of item n on screen and the left of the menu's body; the menu has `items` items.
POINT MenuItemTopLeft(HWND menu, int items, int item) {
    RECT r{};
    GetWindowRect(menu, &r);
    // Whatever height the items and padding don't fill is split evenly above and below, and the
    // same margin is taken on the left. Three items need 3 * 25 + 6 = 81, so a window 101 high has
    // a margin of 10 and item 2 starts 10 + 3 + 25 = 38 below its top.
    int margin = ((r.bottom - r.top) - (items * kMenuItemHeight + 2 * kMenuPadding)) / 2;
    return POINT{r.left + margin, r.top + margin + kMenuPadding + (item - 1) * kMenuItemHeight};
}
}  // namespace

std::string OpenMenuTexts(DWORD processId) {
    HWND menu = OpenMenuOf(processId);
    char text[512] = {};
    if (menu) SendMessageTimeoutA(menu, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                                  3000, nullptr);
    return text;
}

void ClickMenuItem(DWORD processId, int item) {
    HWND menu = OpenMenuOf(processId);
    if (!menu) return;
    // The open menu's text holds its items, one a line.
    const std::string texts = OpenMenuTexts(processId);
    // Line breaks only separate items: two of them mean three items. A wrong count would shift the
    // margin and with it the click.
    const int items = 1 + static_cast<int>(std::count(texts.begin(), texts.end(), '\n'));
    POINT top = MenuItemTopLeft(menu, items, item);
    // Half the item's height down, and far enough right to be past the icon column.
    lvtest::Click(POINT{top.x + 60, top.y + kMenuItemHeight / 2});
}

// Compares whole lists, and ticks are collected from the top down, so items must be in ascending
// order.
bool MenuShowsTicks(DWORD processId, const std::vector<int>& items) {
    return WaitUntil([&] { return TickedMenuItems(processId) == items; }, 3000, 100);
}

// Looks for dark pixels in each item's icon column. No open menu gives the same empty list as a
// menu without ticks, so open the menu first.
std::vector<int> TickedMenuItems(DWORD processId) {
    std::vector<int> ticked;
    HWND menu = OpenMenuOf(processId);
    if (!menu) return ticked;
    constexpr int kItems = 3, kItemHeight = kMenuItemHeight, kIconColumn = kMenuIconColumn;
    for (int item = 1; item <= kItems; ++item) {
        POINT topLeft = MenuItemTopLeft(menu, kItems, item);
        int top = topLeft.y;
        const int left = topLeft.x;
        bool dark = false;
        // Stays 6 pixels off the item's upper and lower edges, so that lines or neighbours there
        // are not taken for a tick.
        for (int y = top + 6; y < top + kItemHeight - 6 && !dark; y += 2) {
            for (int x = left + 2; x < left + kIconColumn && !dark; x += 2) {
                COLORREF c = ScreenPixel(x, y);
                // White sums to 765 and black to 0; one sampled pixel below 600 is enough.
                dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 600;
            }
        }
        if (dark) ticked.push_back(item);
    }
    return ticked;
}

void OpenSkinMenu(const PanelDriver& panel) {
    panel.Focus();
    RECT frame{};
    GetWindowRect(panel.panel(), &frame);
    // Skips two 42-pixel widths from the right edge and half of a third: with the right edge at
    // 436 the click lands at x = 331.
    lvtest::Click(POINT{frame.right - 42 * 2 - 21, frame.top + 17});
    panel.Idle();
    WaitUntil([&] { return OpenMenuOf(panel.processId()) != nullptr; }, 5000);
    PumpMessages(200);
}

bool SkinMenuShows(const PanelDriver& panel, const std::vector<int>& ticks) {
    OpenSkinMenu(panel);
    bool shown = MenuShowsTicks(panel.processId(), ticks);
    // Sent whether or not the ticks matched, so the next step doesn't start with this menu open.
    panel.Key(VK_ESCAPE);
    WaitUntil([&] { return OpenMenuOf(panel.processId()) == nullptr; }, 3000);
    return shown;
}

bool SkinMoves(const PanelDriver& panel) {
    COLORREF before = panel.SkinColour();
    PumpMessages(400);
    return panel.SkinColour() != before;
}

}  // namespace lvtest
