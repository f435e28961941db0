#pragma once
// Vertical scrolling shared by the list controls: an offset into the content, a thin
// flat scroll bar drawn over the right edge, mouse-wheel steps and thumb dragging.
#include <windows.h>

namespace lv::toolkit {

class ScrollState {
public:
    void SetSizes(int content, int viewport);
    int offset() const { return offset_; }
    // Clamps; true when the offset changed.
    bool ScrollTo(int offset);
    bool ScrollBy(int delta) { return ScrollTo(offset_ + delta); }
    bool Scrollable() const { return content_ > viewport_; }

    // The bar lies in `client`'s right edge; width in device pixels.
    RECT ThumbRect(const RECT& client, int barWidth) const;
    void Draw(HDC dc, const RECT& client, int barWidth, bool active) const;
    // Mouse handling: true when the press started a thumb drag or a page step.
    bool MouseDown(const RECT& client, int barWidth, POINT point);
    // True when dragging moved the offset.
    bool MouseDrag(const RECT& client, int barWidth, POINT point);
    void MouseUp() { dragging_ = false; }
    bool dragging() const { return dragging_; }

private:
    int content_ = 0;
    int viewport_ = 0;
    int offset_ = 0;
    bool dragging_ = false;
    int dragStartY_ = 0;
    int dragStartOffset_ = 0;
};

}  // namespace lv::toolkit
