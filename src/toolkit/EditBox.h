#pragma once
// A one-line text box: a flat frame around a borderless system edit control. Content
// is GBK. The user's edits raise onContentChanged; SetContent raises nothing. The one
// on/off display option is the highlight: an accent frame that marks the box as active.
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/Control.h"

namespace lv::toolkit {

class EditBox : public Control<EditBox> {
public:
    static constexpr const char* kClassName = "Lumivane.EditBox";

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                std::string_view content = {});
    std::string content() const;
    void SetContent(std::string_view content);
    void SetHighlighted(bool highlighted);
    // Typing and pasting put only the digits 0-9 into the box.
    void SetDigitsOnly(bool digitsOnly);
    bool highlighted() const { return highlighted_; }
    HWND editWindow() const { return edit_; }

    std::function<void()> onContentChanged;
    std::function<void()> onFocusLost;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A new scale: the inner edit takes the font for it.
    void OnScaleChanged();

private:
    void OnPaint();
    void Layout();
    void ApplyFont();

    HWND edit_ = nullptr;
    bool highlighted_ = false;
    bool settingContent_ = false;
    bool focused_ = false;
};

}  // namespace lv::toolkit
