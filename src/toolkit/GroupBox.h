#pragma once
// A captioned card that holds other controls: children are created with the group as
// their parent (hwnd()), so their positions are relative to it.
#include <string>
#include <string_view>

#include "toolkit/Control.h"

namespace lv::toolkit {

class GroupBox : public Control<GroupBox> {
public:
    static constexpr const char* kClassName = "Lumivane.GroupBox";

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                std::string_view caption);
    void SetCaption(std::string_view caption);
    const std::string& caption() const { return caption_; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Paint(HDC dc, const RECT& client);

    std::string caption_;
    std::wstring wide_;
};

}  // namespace lv::toolkit
