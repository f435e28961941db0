#include "toolkit/Scrolling.h"

#include <algorithm>

#include "toolkit/Drawing.h"

namespace lv::toolkit {

void ScrollState::SetSizes(int content, int viewport) {
    content_ = std::max(0, content);
    viewport_ = std::max(0, viewport);
    ScrollTo(offset_);
}

bool ScrollState::ScrollTo(int offset) {
    int clamped = std::clamp(offset, 0, std::max(0, content_ - viewport_));
    if (clamped == offset_) return false;
    offset_ = clamped;
    return true;
}

RECT ScrollState::ThumbRect(const RECT& client, int barWidth) const {
    if (!Scrollable()) return RECT{};
    int track = client.bottom - client.top - 4;
    int length = std::max(barWidth * 3, track * viewport_ / std::max(1, content_));
    length = std::min(length, track);
    int range = std::max(1, content_ - viewport_);
    int top = client.top + 2 + (track - length) * offset_ / range;
    return RECT{client.right - barWidth - 2, top, client.right - 2, top + length};
}

void ScrollState::Draw(HDC dc, const RECT& client, int barWidth, bool active) const {
    if (!Scrollable()) return;
    RECT thumb = ThumbRect(client, barWidth);
    Canvas canvas(dc);
    canvas.FillRoundRect(thumb, barWidth / 2.0f, active || dragging_ ? MakeArgb(170, 90, 98, 112)
                                                                     : MakeArgb(110, 120, 128, 140));
}

bool ScrollState::MouseDown(const RECT& client, int barWidth, POINT point) {
    if (!Scrollable() || point.x < client.right - barWidth - 6) return false;
    RECT thumb = ThumbRect(client, barWidth);
    if (point.y >= thumb.top && point.y < thumb.bottom) {
        dragging_ = true;
        dragStartY_ = point.y;
        dragStartOffset_ = offset_;
    } else {
        ScrollBy(point.y < thumb.top ? -viewport_ : viewport_);
    }
    return true;
}

bool ScrollState::MouseDrag(const RECT& client, int barWidth, POINT point) {
    if (!dragging_) return false;
    RECT thumb = ThumbRect(client, barWidth);
    int track = client.bottom - client.top - 4 - (thumb.bottom - thumb.top);
    if (track <= 0) return false;
    int range = content_ - viewport_;
    return ScrollTo(dragStartOffset_ + (point.y - dragStartY_) * range / track);
}

}  // namespace lv::toolkit
