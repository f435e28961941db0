#include "panel/Rotation.h"

#include <string>

#include "settings/Settings.h"

namespace lv::panel {

void ArmRotationTimer(Panel& panel) {
    std::optional<int> minutes = RotationMinutes(panel.controls.intervalBox.content());
    bool on = panel.controls.rotationBox.checked() && minutes;
    panel.controls.rotationTimer.SetPeriod(on ? *minutes * kRotationMinuteMs : 0);
}

void RestoreRotation(Panel& panel) {
    // A stored number outside 1..1440 comes back held; one that is no number gives the default.
    const std::optional<int> saved = RotationMinutes(ReadSetting("更换间隔", kDefaultRotationMinutes));
    panel.controls.intervalBox.SetContent(saved ? std::to_string(*saved) : kDefaultRotationMinutes);
    if (ReadSetting("自动更换壁纸", "0") != "1") return;
    panel.controls.rotationBox.SetChecked(true);
    panel.controls.intervalBox.SetHighlighted(true);
    ArmRotationTimer(panel);
}

void OnRotationBoxClick(Panel& panel) {
    bool on = panel.controls.rotationBox.checked();
    ArmRotationTimer(panel);
    // The box's highlight marks a running rotation.
    panel.controls.intervalBox.SetHighlighted(on);
    WriteSetting("自动更换壁纸", on ? "1" : "0");
}

void OnIntervalChanged(Panel& panel) {
    ArmRotationTimer(panel);
    if (std::optional<int> minutes = RotationMinutes(panel.controls.intervalBox.content())) {
        WriteSetting("更换间隔", std::to_string(*minutes).c_str());
    }
}

void OnIntervalFocusLost(Panel& panel) {
    toolkit::EditBox& box = panel.controls.intervalBox;
    if (std::optional<int> minutes = RotationMinutes(box.content())) box.SetContent(std::to_string(*minutes));
}

void OnRotationTick(Panel& panel) {
    // Nothing is opened that nobody can see: the timer runs on, and the next video comes
    // once the wallpaper shows again, however many ticks passed meanwhile.
    if (panel.player.PostponeWhileStandingAside([&panel] { OnRotationTick(panel); })) return;
    StepVideoList(panel);  // a video that fails is skipped at the next tick
}

}  // namespace lv::panel
