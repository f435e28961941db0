#pragma once
// Automatic wallpaper rotation on "时钟1": each tick opens the next video of the video
// list. The interval box holds minutes; the timer runs only while "选择框2" is ticked.
#include <optional>
#include <string_view>

#include "panel/Panel.h"

namespace lv::panel {

constexpr int kMinimumRotationMinutes = 1;
constexpr int kMaximumRotationMinutes = 1440;
constexpr const char kDefaultRotationMinutes[] = "10";

// The length of a rotation minute in ms: 60000 in the program. Defined apart from the
// panel library so that a test build can link a shorter minute.
extern const int kRotationMinuteMs;

// The leading number of the interval box held to 1..1440; nothing when the content does
// not start with a digit.
std::optional<int> RotationMinutes(std::string_view content);

// "时钟1" period from the box: its minutes while "选择框2" is ticked, otherwise 0.
void ArmRotationTimer(Panel& panel);
// Start-up: the saved interval back into the box, then the saved on/off state.
void RestoreRotation(Panel& panel);

void OnRotationBoxClick(Panel& panel);
void OnIntervalChanged(Panel& panel);
// The box shows the number the rotation holds to (1..1440) once the user leaves it.
void OnIntervalFocusLost(Panel& panel);
void OnRotationTick(Panel& panel);

}  // namespace lv::panel
