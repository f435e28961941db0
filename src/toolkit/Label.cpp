#include "toolkit/Label.h"

#include "base/Text.h"
#include "toolkit/Drawing.h"

namespace lv::toolkit {

bool Label::Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                   std::string_view caption) {
    caption_.assign(caption);
    wide_ = GbkToWide(caption_);
    std::string text = caption_.empty() ? std::string(name) : caption_;
    if (!CreateControl(kClassName, parent, name, x, y, width, height, 0, 0, text.c_str())) return false;
    MarkGroundUser(hwnd_);
    return true;
}

void Label::SetCaption(std::string_view caption) {
    caption_.assign(caption);
    wide_ = GbkToWide(caption_);
    ShowCaptionAsText(caption_);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Label::SetFont(const Font& font) {
    font_ = font;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Label::SetTextColour(COLORREF colour) {
    colour_ = colour;
    hasColour_ = true;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void Label::OnPaint() {
    BufferedPaint paint(hwnd_);
    PaintParentBackground(hwnd_, paint.dc());
    // A caption of several lines starts at the top; one line is centred.
    const UINT format = wide_.find(L'\n') != std::wstring::npos ? DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS
                                                                 : DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS;
    DrawWideText(paint.dc(), wide_, paint.client(), FontHandle(font_, dpi()), hasColour_ ? colour_ : theme::kText, format);
}

}  // namespace lv::toolkit
