/*
 * Shows a modal window with a row per user property of a web wallpaper and applies edits at once.
 * ShowModal reads the model and the saved values, Create builds the rows, and RunUntilClosed runs
 * the message loop. An edit by control, menu or key ends in Change, which updates values_ and
 * saved_, writes the file, tells the page and lays the rows out again. values_ holds what is in
 * force, saved_ only what the user has set; ResetToDefaults empties saved_ and puts the defaults
 * into values_.
 */
#include "panel/PropertiesWindow.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Log.h"
#include "base/Text.h"
#include "panel/ColorWindow.h"
#include "panel/Shadow.h"
#include "panel/ModalLoop.h"
#include "web/PropertyCondition.h"
#include "web/WebWallpaper.h"

namespace lv::panel {
namespace {

using nlohmann::json;

// More slider positions than this are not told apart by a hand or a key.
constexpr int kMaxSliderPositions = 10000;
constexpr COLORREF kReadOnlyText = RGB(120, 128, 140);

// Counts line breaks plus one, so an empty label still takes one line and "a\nb" takes two.
int LineCount(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string ValueText(const json& value) {
    // A string is taken bare, as dump() would put it in JSON quotes; a number or a boolean reads
    // the same either way.
    if (value.is_string()) return Utf8ToGbk(value.get<std::string>());
    if (value.is_null()) return "";
    return Utf8ToGbk(value.dump());
}

// Goes by window class, because the focus is known only as a bare window handle.
bool IsPressable(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return std::string(name) == toolkit::PushButton::kClassName || std::string(name) == toolkit::OptionBox::kClassName;
}

}  // namespace

void PropertiesWindow::ShowModal(WallpaperBrowsers& web, HWND blockedWindow, toolkit::Argb skinColour,
                                 const toolkit::MenuLook& menuLook, const std::string& catalogRoot,
                                 const std::string& folder) {
    // The window object lives on this stack frame, and the control callbacks hold its address, so
    // the call must not return before the loop has ended.
    PropertiesWindow window;
    window.web_ = &web;
    window.catalogRoot_ = catalogRoot;
    window.folder_ = folder;
    window.menuLook_ = menuLook;
    window.model_ = ReadWallpaperSettings(catalogRoot, folder);
    json saved = ReadSavedValues(folder);
    window.values_ = CurrentValues(window.model_, saved);
    // Saved values that do not fit are dropped with the next save.
    for (const UserProperty& p : window.model_.properties) {
        auto it = saved.find(p.key);
        if (it != saved.end() && ValueFits(p, *it)) window.saved_[p.key] = *it;
    }
    if (!window.Create(blockedWindow, skinColour)) return;
    // EnableWindow returns nonzero when the window was already disabled. Only a window that was
    // enabled on entry is enabled again, so a block set by someone else stays in place.
    bool wasEnabled = blockedWindow && !EnableWindow(blockedWindow, FALSE);
    window.RunUntilClosed();
    if (wasEnabled) {
        EnableWindow(blockedWindow, TRUE);
        SetForegroundWindow(blockedWindow);
    }
}

// The window's own scale: it follows the display's, as its controls do.
int PropertiesWindow::Px(int logical) const { return toolkit::Scale::Of(hwnd_).Px(logical); }

bool PropertiesWindow::Create(HWND blockedWindow, toolkit::Argb skinColour) {
    const PropertiesLayout& l = kPropertiesLayout;
    RegisterWindowClassOnce(kClassName, StaticProcedure, CS_DBLCLKS);
    // Over the panel's left part, where the lists do not matter while it is open, at the
    // panel's scale.
    const toolkit::Scale scale = toolkit::Scale::Of(blockedWindow);
    // Used only when there is no window to lie over; otherwise GetWindowRect replaces it.
    RECT over{scale.Px(50), scale.Px(50), 0, 0};
    if (blockedWindow) GetWindowRect(blockedWindow, &over);
    // The height of 200 is provisional: Relayout sets the real one before the window is first
    // shown.
    if (!CreateWindowExA(WS_EX_APPWINDOW, kClassName, model_.title.c_str(),
                         WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, over.left + scale.Px(40),
                         over.top + scale.Px(40), scale.Px(l.width), scale.Px(200), nullptr, nullptr,
                         GetModuleHandleA(nullptr), this)) {
        LV_LOG_LAST_ERROR("CreateWindowEx %s", kClassName);
        return false;
    }
    toolkit::SetWindowScale(hwnd_, scale.dpi());
    skin_.Create(hwnd_, "窗口EX1", model_.title);
    skin_.ShowSkinButton(false);
    skin_.SetColour(skinColour);
    skin_.SetOpacity(255);
    // Made in the order Tab visits them: the rows, then the button.
    for (UserProperty& property : model_.properties) {
        // Rows are held by pointer because their callbacks capture the Row's address, which must
        // stay the same while rows_ grows. A row also points into model_.properties, so that list
        // must not be resized once rows exist.
        auto row = std::make_unique<Row>();
        row->property = &property;
        CreateRow(*row);
        rows_.push_back(std::move(row));
    }
    resetButton_.Create(skin_.hwnd(), kResetCaption, l.margin, l.top, l.buttonWidth, l.buttonHeight, kResetCaption);
    resetButton_.onClick = [this] { ResetToDefaults(); };
    choices_.Create(menuLook_, [this](int item, int code) {
        if (code != toolkit::PopupMenu::kItemChosen && code != toolkit::PopupMenu::kDismissed) return;
        // The row is taken and cleared in one step, for a dismissed menu too, so a later event
        // cannot act on a stale row. Menu items count from 1: item 3 picks options[2].
        Row* row = std::exchange(choosingRow_, nullptr);
        if (code != toolkit::PopupMenu::kItemChosen || !row || item < 1 ||
            item > static_cast<int>(row->property->options.size()))
            return;
        Change(*row, row->property->options[static_cast<size_t>(item - 1)].value);
        SetFocus(row->button.hwnd());
    });
    Relayout();
    AttachShadow(hwnd_, 0, 5);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // The focus goes to the first visible row with a control that can be worked. A read-only row
    // has none of these four and is passed over; with no such row the reset button gets it.
    for (auto& row : rows_) {
        HWND first = nullptr;
        for (HWND w : {row->slider.hwnd(), row->box.hwnd(), row->button.hwnd(), row->edit.editWindow()})
            if (w && !first) first = w;
        if (first && row->shown) {
            SetFocus(first);
            return true;
        }
    }
    SetFocus(resetButton_.hwnd());
    return true;
}

// Creates only the controls of the property's kind and leaves the others without a window, which
// Relayout relies on. They are made at y = 0, and Relayout puts them in place.
void PropertiesWindow::CreateRow(Row& row) {
    const PropertiesLayout& l = kPropertiesLayout;
    const UserProperty& p = *row.property;
    HWND body = skin_.hwnd();
    const std::string name = Utf8ToGbk(p.key);
    row.lines = LineCount(p.label);
    row.label.Create(body, "标签:" + name, l.margin, 0, l.labelWidth, l.rowHeight, p.label);
    const int x = l.margin + l.labelWidth + l.gap;
    switch (p.kind) {
    case PropertyKind::Slider: {
        row.slider.Create(body, name, x, 0, l.sliderWidth, l.controlHeight);
        double span = (p.maximum - p.minimum) / p.step;
        // One position per step: 0 to 1 by 0.1 gives 10. A range of 0 to 1000000 by 1 is held to
        // 10000 positions, 100 apart. The lower limit of 1 keeps SliderValue from dividing by
        // zero.
        row.slider.SetRange(0, std::clamp(static_cast<int>(std::lround(span)), 1, kMaxSliderPositions));
        row.slider.onPositionChanged = [this, &row](int position) {
            // Whole numbers go over as such: a page may print them.
            double value = SliderValue(row, position);
            // 3.0 is handed over as 3 and 2.5 as it is. The 1e15 limit keeps llround well inside
            // the range of its result.
            Change(row, value == std::floor(value) && std::fabs(value) < 1e15 ? json(std::llround(value)) : json(value));
        };
        row.sliderValue.Create(body, "数值:" + name, x + l.sliderWidth + l.gap / 2, 0, l.valueWidth, l.controlHeight);
        break;
    }
    case PropertyKind::Bool:
        row.box.Create(body, name, x, 0, l.controlWidth, l.controlHeight, "");
        row.box.onClick = [this, &row] { Change(row, row.box.checked()); };
        break;
    case PropertyKind::Color:
        row.button.Create(body, name, x, 0, l.swatchWidth, l.controlHeight, "");
        row.button.onClick = [this, &row] { PickColour(row); };
        break;
    case PropertyKind::Combo:
        row.button.Create(body, name, x, 0, l.controlWidth, l.controlHeight, " ");
        row.button.onClick = [this, &row] { OpenChoices(row); };
        break;
    case PropertyKind::TextInput:
        row.edit.Create(body, name, x, 0, l.controlWidth, l.controlHeight);
        // The box holds GBK text, while the JSON values are UTF-8; ValueText converts the other
        // way.
        row.edit.onContentChanged = [this, &row] { Change(row, GbkToUtf8(row.edit.content())); };
        break;
    case PropertyKind::ReadOnly:
        row.readOnly.Create(body, name, x, 0, l.controlWidth, l.controlHeight);
        row.readOnly.SetTextColour(kReadOnlyText);
        break;
    }
    ShowValue(row);
}

double PropertiesWindow::SliderValue(const Row& row, int position) const {
    const UserProperty& p = *row.property;
    // The last position gives the maximum itself, even when the range is no whole number of steps.
    // With 0 to 1, 3 positions and a precision of 1, position 1 gives 0.333, rounded to 0.3, and
    // position 3 gives 1.
    if (position >= row.slider.maximum()) return p.maximum;
    double step = (p.maximum - p.minimum) / row.slider.maximum();
    double value = p.minimum + position * step;
    // Shown and handed over as rounded as it is shown.
    double scale = std::pow(10.0, p.precision);
    // Rounding can carry a value past an end of the range, so the clamp comes last.
    return std::clamp(std::round(value * scale) / scale, p.minimum, p.maximum);
}

int PropertiesWindow::SliderPositionOf(const Row& row, double value) const {
    const UserProperty& p = *row.property;
    // An empty range would divide by zero below.
    if (p.maximum <= p.minimum) return 0;
    return static_cast<int>(std::lround((value - p.minimum) / (p.maximum - p.minimum) * row.slider.maximum()));
}

// Returns the option's number from 1, or 0 when the value matches none. The comparison is by JSON
// value, so the string "1" does not match the number 1. The key must already be in values_, as
// at() throws otherwise.
int PropertiesWindow::ChoiceOf(const Row& row) const {
    const auto& options = row.property->options;
    const json& value = values_.at(row.property->key);
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].value == value) return static_cast<int>(i) + 1;
    return 0;
}

void PropertiesWindow::ShowValue(Row& row) {
    const UserProperty& p = *row.property;
    // A value of the wrong type does not fail: a slider shows its minimum, a check box shows
    // unchecked, and a colour is read from empty text.
    const json& value = values_[p.key];
    switch (p.kind) {
    case PropertyKind::Slider: {
        double v = value.is_number() ? value.get<double>() : p.minimum;
        row.slider.SetPosition(SliderPositionOf(row, v));
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", p.precision, v);
        row.sliderValue.SetCaption(text);
        break;
    }
    case PropertyKind::Bool: row.box.SetChecked(value.is_boolean() && value.get<bool>()); break;
    case PropertyKind::Color: row.button.SetSwatch(ColourFromText(value.is_string() ? value.get<std::string>() : "")); break;
    case PropertyKind::Combo: {
        int choice = ChoiceOf(row);
        // A value outside the options is shown as its own text, so the button still tells what is
        // in force.
        std::string caption = choice ? p.options[static_cast<size_t>(choice - 1)].label : ValueText(value);
        row.button.SetCaption((caption.empty() ? std::string(" ") : caption) + "  ▼");
        break;
    }
    case PropertyKind::TextInput: {
        std::string text = ValueText(value);
        // While the user types, Change comes back here with the box's own text. Writing it again
        // would move the caret, so only a different text is set.
        if (row.edit.content() != text) row.edit.SetContent(text);
        break;
    }
    case PropertyKind::ReadOnly: row.readOnly.SetCaption(ValueText(value)); break;
    }
}

void PropertiesWindow::Change(Row& row, const json& value) {
    const std::string& key = row.property->key;
    // An unchanged value ends here, without a file write or a message to the page; this also stops
    // a control that reports the value it was just given.
    if (values_[key] == value) return;
    values_[key] = value;
    saved_[key] = value;
    ShowValue(row);
    WriteSavedValues(folder_, saved_);
    web_->SetProperty(folder_, key, value);
    // Other rows' conditions may depend on this value, so rows can appear or vanish with it.
    Relayout();
}

void PropertiesWindow::ResetToDefaults() {
    saved_ = json::object();
    // A file or folder that does not exist is as good as deleted. On another error the emptied set
    // is written over the file instead.
    if (!DeleteFileA(SavedValuesPath(folder_).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND)
        WriteSavedValues(folder_, saved_);
    for (auto& row : rows_) {
        const UserProperty& p = *row->property;
        // Set directly and not through Change, which would record the defaults in saved_ as the
        // user's own values.
        values_[p.key] = p.defaultValue;
        ShowValue(*row);
        if (p.kind != PropertyKind::ReadOnly) web_->SetProperty(folder_, p.key, DefaultPageValue(p));
    }
    Relayout();
}

// Works in design units from top to bottom, with y as the top of the next row; only Px and Design
// deal in screen pixels. Hidden rows add nothing to y, so those below close the gap.
void PropertiesWindow::Relayout() {
    const PropertiesLayout& l = kPropertiesLayout;
    PropertyValueOf valueOf = [this](const std::string& key) -> const json* {
        auto it = values_.find(key);
        return it != values_.end() ? &it->second : nullptr;
    };
    // Rows that would reach below the screen's work area are left out of the window.
    RECT work{0, 0, 1280, 800};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The gap, the reset button and the bottom margin are taken off first, so the button keeps its
    // place however many rows there are.
    const int rowsEnd = toolkit::Scale::Of(hwnd_).Design(work.bottom - work.top) - (l.gap + l.buttonHeight + l.bottom);
    int y = l.top;
    for (auto& row : rows_) {
        const int height = l.rowHeight + (row->lines - 1) * l.lineHeight;
        // A row that does not fit leaves y as it is, so a shorter one further down may still be
        // shown.
        row->shown = ConditionShows(row->property->condition, valueOf) && y + height <= rowsEnd;
        const int controlY = y + (l.rowHeight - l.controlHeight) / 2;
        row->label.SetBounds(l.margin, row->lines > 1 ? y + (l.rowHeight - l.lineHeight) / 2 : y, l.labelWidth,
                             row->lines > 1 ? height : l.rowHeight);
        row->label.SetVisible(row->shown);
        const int x = l.margin + l.labelWidth + l.gap;
        auto place = [&](auto& control, int left) {
            // Lets the same calls serve all kinds of row: controls that a row's kind did not
            // create are skipped.
            if (!control.created()) return;
            control.Move(left, controlY);
            control.SetVisible(row->shown);
        };
        place(row->slider, x);
        place(row->sliderValue, x + l.sliderWidth + l.gap / 2);
        place(row->box, x);
        place(row->button, x);
        place(row->edit, x);
        place(row->readOnly, x);
        if (row->shown) y += height;
    }
    y += l.gap;
    resetButton_.Move(l.width - l.margin - l.buttonWidth, y);
    y += l.buttonHeight + l.bottom;
    RECT r{};
    GetWindowRect(hwnd_, &r);
    // Moves the window up when its bottom would pass the work area, but not above its top. With a
    // work area of 0 to 800 and a height of 600, a top of 300 becomes 200.
    const int top = std::max<int>(work.top, std::min<int>(r.top, work.bottom - Px(y)));
    if (r.bottom - r.top != Px(y) || r.top != top)
        SetWindowPos(hwnd_, nullptr, r.left, top, Px(l.width), Px(y), SWP_NOZORDER | SWP_NOACTIVATE);
}

void PropertiesWindow::PickColour(Row& row) {
    const std::string& key = row.property->key;
    toolkit::Argb showing = ColourFromText(values_[key].is_string() ? values_[key].get<std::string>() : "");
    ColorWindow::ShowModal(hwnd_, showing, [this, &row](toolkit::Argb colour) { Change(row, ColourText(colour)); });
    // The colour window has run its own message loop, so this one may be closed by now, or the
    // wallpaper's folder gone. Both are checked before the focus is set.
    if (!hwnd_) return;
    if (!FolderIsThere()) {
        DestroyWindow(hwnd_);
        return;
    }
    SetFocus(row.button.hwnd());
}

void PropertiesWindow::OpenChoices(Row& row) {
    choices_.Destroy();
    for (const PropertyOption& option : row.property->options) choices_.AddItem(option.label);
    if (choices_.ItemCount() == 0) return;
    // Set before the menu opens, because the menu's callback learns from it which row to change.
    // An empty menu returns earlier and leaves no row waiting.
    choosingRow_ = &row;
    RECT r{};
    GetWindowRect(row.button.hwnd(), &r);
    choices_.PopUpAt(r.left, r.bottom, hwnd_);
}

void PropertiesWindow::StepChoice(Row& row, int by) {
    const int count = static_cast<int>(row.property->options.size());
    if (count == 0) return;
    int choice = ChoiceOf(row);
    // Stops at the ends and does not wrap: with 3 options, 3 + 1 is held to 3 and Change finds
    // nothing new. A value outside the options goes to the first, whichever arrow was pressed.
    int next = std::clamp(choice == 0 ? 1 : choice + by, 1, count);
    Change(row, row.property->options[static_cast<size_t>(next - 1)].value);
}

bool PropertiesWindow::FolderIsThere() const {
    const std::string path = catalogRoot_ + "\\" + folder_;
    return PathIsDirectoryA(path.c_str()) != FALSE;
}

bool PropertiesWindow::HandleKey(const MSG& msg) {
    // While the list of choices is open, the keys, Escape and Enter among them, belong to it.
    if (choices_.open()) return false;
    HWND focused = GetFocus();
    switch (msg.wParam) {
    case VK_ESCAPE: PostMessageA(hwnd_, WM_CLOSE, 0, 0); return true;
    case VK_RETURN:
        // A button takes Enter as a click; elsewhere Enter closes, keeping what was set.
        if (focused && IsPressable(focused)) return false;
        PostMessageA(hwnd_, WM_CLOSE, 0, 0);
        return true;
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT:
        for (auto& row : rows_) {
            // Arrows are taken only for a focused combo button; sliders and edit boxes keep them
            // for their own use.
            if (row->property->kind == PropertyKind::Combo && row->button.hwnd() == focused) {
                StepChoice(*row, msg.wParam == VK_UP || msg.wParam == VK_LEFT ? -1 : 1);
                return true;
            }
        }
        return false;
    }
    return false;
}

void PropertiesWindow::RunUntilClosed() {
    // The catalog's folder names change when the wallpaper's folder goes (or is renamed).
    UniqueFindChangeHandle watch(FindFirstChangeNotificationA(catalogRoot_.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME));
    // Without a watch the window still works; the folder's going is then not noticed by this loop.
    if (!watch) LV_LOG_LAST_ERROR("FindFirstChangeNotification %s", catalogRoot_.c_str());
    RunModalLoop(hwnd_, [this](const MSG& msg) { return HandleKey(msg); }, watch.get(), [&] {
        // The watch covers the whole catalog, so it also fires for other folders. Only the loss of
        // this one closes the window; otherwise the watch must be armed again, or no further
        // change would be reported.
        if (!FolderIsThere()) {
            LV_LOG_INFO("%s is gone: its settings window closes", folder_.c_str());
            DestroyWindow(hwnd_);
            return;
        }
        FindNextChangeNotification(watch.get());
    });
}

LRESULT PropertiesWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Nonzero tells Windows that the background is dealt with, so it is not erased before
    // painting.
    case WM_ERASEBKGND: return 1;
    // Nothing is left to save on closing, since Change has written every edit already.
    case WM_CLOSE: DestroyWindow(hwnd_); return 0;
    }
    return DefaultProcedure(message, wParam, lParam);
}

}  // namespace lv::panel
