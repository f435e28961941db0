/*
 * Builds a row of mode buttons, one for all monitors and one per monitor, and passes a click on to
 * the shared MonitorChoices. Rebuild replaces the row only when the monitor count differs from the
 * last call.
 */
#include "panel/MonitorSelector.h"

#include <algorithm>
#include <string>


namespace lv::panel {
namespace {
// Below "分组框EX2" (8, 272; 160 x 96), where the designed panel has nothing.
constexpr int kGroupLeft = 8, kGroupTop = 376, kGroupWidth = 160, kGroupHeight = 60;
constexpr int kAllWidth = 58, kButtonTop = 28, kButtonHeight = 24, kButtonsLeft = 8, kButtonsRight = 152;
}  // namespace

void MonitorSelector::Clear() {
    // The buttons go before the group: they are its children, and destroying the group would take
    // their windows with it.
    for (auto& button : buttons_)
        if (button->hwnd()) DestroyWindow(button->hwnd());
    buttons_.clear();
    if (group_.hwnd()) DestroyWindow(group_.hwnd());
}

void MonitorSelector::Rebuild(HWND body, size_t monitors) {
    if (monitors == shownFor_) return;
    shownFor_ = monitors;
    Clear();
    if (choices_.SelectedMonitor() > monitors) choices_.SelectMonitor(0);
    if (monitors < 2) return;
    group_.Create(body, "分组框EX4", kGroupLeft, kGroupTop, kGroupWidth, kGroupHeight, "显示器");
    HWND group = group_.hwnd();
    // The number buttons share what the wide one leaves, 152 - 8 - 58 = 86: two monitors get
    // min(42, 43) = 42 each, three get 28.
    const int numberWidth = std::min(42, (kButtonsRight - kButtonsLeft - kAllWidth) / static_cast<int>(monitors));
    int left = kButtonsLeft;
    for (size_t number = 0; number <= monitors; ++number) {
        auto button = std::make_unique<toolkit::ModeButton>();
        const int width = number == 0 ? kAllWidth : numberWidth;
        const std::string caption = number == 0 ? "全部" : std::to_string(number);
        button->Create(group, "显示器按钮" + std::to_string(number), left, kButtonTop, width, kButtonHeight, caption);
        button->SetChecked(number == choices_.SelectedMonitor());
        button->onClick = [this, number] { choices_.SelectMonitor(number); };
        left += width;
        buttons_.push_back(std::move(button));
    }
}

}  // namespace lv::panel
