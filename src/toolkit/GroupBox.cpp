#include "toolkit/GroupBox.h"

#include "base/Text.h"
#include "toolkit/Drawing.h"
#include "toolkit/Font.h"

namespace lv::toolkit {

bool GroupBox::Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                      std::string_view caption) {
    caption_.assign(caption);
    wide_ = GbkToWide(caption_);
    std::string text = caption_.empty() ? std::string(name) : caption_;
    if (!CreateControl(kClassName, parent, name, x, y, width, height, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                       text.c_str())) {
        return false;
    }
    MarkSurface(hwnd_);
    MarkGroundUser(hwnd_);
    return true;
}

void GroupBox::SetCaption(std::string_view caption) {
    caption_.assign(caption);
    wide_ = GbkToWide(caption_);
    ShowCaptionAsText(caption_);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT GroupBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        BufferedPaint paint(hwnd_);
        Paint(paint.dc(), paint.client());
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(hwnd_, &client);
        Paint(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void GroupBox::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(hwnd_, dc);
    RECT card = client;
    InflateRect(&card, -Px(1), -Px(1));
    {
        Canvas canvas(dc);
        canvas.FillRoundRect(card, Px(8), ToArgb(theme::kCard));
        canvas.StrokeRoundRect(card, Px(8), ToArgb(theme::kBorder), 1);
    }
    RECT title{Px(10), Px(2), client.right - Px(8), Px(22)};
    Font font{{}, kDefaultFontSize, true};
    DrawWideText(dc, wide_, title, FontHandle(font, dpi()), theme::kMutedText,
                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

}  // namespace lv::toolkit
