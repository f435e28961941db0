/*
 * Moves an opacity by elapsed time: Start notes the tick count, and Advance applies the steps that
 * have come due since.
 */
#include "panel/Fade.h"

#include <algorithm>

namespace lv {

void Fade::Start(int from, Direction direction, DWORD stepMs, std::function<void(int)> apply) {
    apply_ = std::move(apply);
    opacity_ = from;
    direction_ = direction;
    // At least 1, because Advance divides by it.
    stepMs_ = std::max<DWORD>(1, stepMs);
    started_ = GetTickCount();
    stepsTaken_ = 0;
    running_ = true;
}

bool Fade::Advance() {
    if (!running_) return true;
    // The first tick always takes a step, so a fade that starts at its end still ends.
    const DWORD due = std::max<DWORD>(1, (GetTickCount() - started_) / stepMs_);
    if (due <= stepsTaken_) return false;
    const int end = direction_ == kIn ? 255 : 0;
    const int distance = direction_ == kIn ? end - opacity_ : opacity_ - end;
    // At 8 ms a step, 80 ms make 10 steps due; with 7 taken, 3 follow, or fewer if the end is
    // nearer.
    const DWORD steps = std::min<DWORD>(due - stepsTaken_, static_cast<DWORD>(std::max(1, distance)));
    stepsTaken_ += steps;
    opacity_ = std::clamp(opacity_ + direction_ * static_cast<int>(steps), 0, 255);
    if (apply_) apply_(opacity_);
    if (opacity_ == end) running_ = false;
    return !running_;
}

}  // namespace lv
