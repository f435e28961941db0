#pragma once
// A horizontal slider, from 0 to 100 unless given another range. Every change the user makes (drag, click, wheel,
// arrow keys) raises onPositionChanged with the new position; SetPosition raises nothing.
// onChangeFinished follows when the change is over: the drag let go, the key released,
// the wheel step done. Other programs read the position with TBM_GETPOS.
#include <functional>
#include <string_view>

#include "toolkit/Control.h"

namespace lv::toolkit {

class Slider : public Control<Slider> {
public:
    static constexpr const char* kClassName = "Lumivane.Slider";
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height);
    int position() const { return position_; }
    void SetPosition(int position);
    // Keeps the position inside the new range; raises nothing.
    void SetRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    std::function<void(int position)> onPositionChanged;
    std::function<void()> onChangeFinished;
    // Client x of a position's thumb centre, in device pixels.
    int ThumbX(int position) const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnPaint();
    int PositionAt(int x) const;
    void ChangeByUser(int position);
    void FinishChange();

    int position_ = 0;
    int minimum_ = kMinimum;
    int maximum_ = kMaximum;
    bool dragging_ = false;
    bool hot_ = false;
    bool tracking_ = false;
    bool changing_ = false;  // changed since the last finish
};

}  // namespace lv::toolkit
