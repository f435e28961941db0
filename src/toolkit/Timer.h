#pragma once
// A periodic timer held by a hidden child window that carries the timer's name.
// Period in milliseconds; 0 stops it.
#include <functional>
#include <string_view>

#include "toolkit/Control.h"

namespace lv::toolkit {

class Timer : public Control<Timer> {
public:
    static constexpr const char* kClassName = "Lumivane.Timer";

    bool Create(HWND parent, std::string_view name, int periodMs = 0);
    void SetPeriod(int periodMs);
    int period() const { return period_; }

    std::function<void()> onTick;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    int period_ = 0;
};

}  // namespace lv::toolkit
