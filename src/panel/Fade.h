#pragma once
// An opacity that moves by one every few milliseconds towards 0 or 255. The steps
// follow the clock, not the number of timer ticks, so a fade lasts as long on a slow
// timer as on a fast one while the window goes on handling its messages; the first
// tick takes a step in any case, so a fade that starts at its end still takes one.
#include <windows.h>

#include <functional>

namespace lv {

class Fade {
public:
    enum Direction { kIn = 1, kOut = -1 };

    // apply receives each new opacity.
    void Start(int from, Direction direction, DWORD stepMs, std::function<void(int)> apply);
    // One timer tick: the steps due by now; true once the opacity has reached its end.
    bool Advance();
    bool running() const { return running_; }
    int opacity() const { return opacity_; }

private:
    std::function<void(int)> apply_;
    int opacity_ = 0;
    int direction_ = kIn;
    DWORD stepMs_ = 8;
    DWORD started_ = 0;
    DWORD stepsTaken_ = 0;
    bool running_ = false;
};

}  // namespace lv
