#pragma once
// A caption drawn over its parent's ground; '\n' in it starts a new line. Its font is readable by other code.
#include <string>
#include <string_view>

#include "toolkit/Control.h"
#include "toolkit/Font.h"

namespace lv::toolkit {

class Label : public Control<Label> {
public:
    static constexpr const char* kClassName = "Lumivane.Label";

    // The window text is the caption, or the control name while there is none.
    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                std::string_view caption = {});

    void SetCaption(std::string_view caption);
    const std::string& caption() const { return caption_; }
    void SetFont(const Font& font);
    const Font& font() const { return font_; }
    // COLORREF; default the toolkit's text colour.
    void SetTextColour(COLORREF colour);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnPaint();

    std::string caption_;
    std::wstring wide_;
    Font font_;
    COLORREF colour_;
    bool hasColour_ = false;
};

}  // namespace lv::toolkit
