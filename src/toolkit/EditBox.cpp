#include "toolkit/EditBox.h"

#include <commctrl.h>

#include <algorithm>

#include "base/Log.h"
#include "base/Text.h"
#include "toolkit/Drawing.h"
#include "toolkit/Font.h"

namespace lv::toolkit {
namespace {
constexpr UINT_PTR kEditSubclass = 0x4C57;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A paste into a digits-only box: the digits of the clipboard's text.
void PasteDigits(HWND edit) {
    if (!OpenClipboard(edit)) return;
    std::wstring digits;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            for (const wchar_t* c = text; *c; ++c) {
                if (IsDigit(*c)) digits += *c;
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
}

// Focus changes of the inner edit repaint the frame; a digits-only box keeps letters out.
LRESULT CALLBACK EditSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(GetParent(edit), nullptr, FALSE);
    if (GetWindowLongW(edit, GWL_STYLE) & ES_NUMBER) {
        // Control characters (Backspace, Ctrl+V, ...) pass.
        if (message == WM_CHAR && wParam >= 0x20 && !IsDigit(static_cast<wchar_t>(wParam))) return 0;
        if (message == WM_PASTE) {
            PasteDigits(edit);
            return 0;
        }
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, EditSubclass, id);
    return DefSubclassProc(edit, message, wParam, lParam);
}
}  // namespace

bool EditBox::Create(HWND parent, std::string_view name, int x, int y, int width, int height,
                     std::string_view content) {
    if (!CreateControl(kClassName, parent, name, x, y, width, height, WS_CLIPCHILDREN)) return false;
    MarkGroundUser(hwnd_);
    std::wstring text = GbkToWide(content);
    edit_ = CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 1,
                            1, hwnd_, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!edit_) LV_LOG_LAST_ERROR("CreateWindowEx EDIT in %s", std::string(name).c_str());
    ApplyFont();
    SetWindowSubclass(edit_, EditSubclass, kEditSubclass, 0);
    Layout();
    return true;
}

void EditBox::ApplyFont() {
    if (!edit_) return;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(Font{}, dpi())), FALSE);
    // After the font, which sets the edit's own margins: the frame gives the text its room,
    // and those margins would take a narrow box's digits.
    SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Px(1), Px(1)));
}

void EditBox::OnScaleChanged() {
    Control::OnScaleChanged();
    ApplyFont();
    Layout();
}

void EditBox::Layout() {
    if (!edit_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    TEXTMETRICW metrics{};
    {
        UniqueReleaseDc dc(edit_);
        SelectObjectScope selected(dc.get(), FontHandle(Font{}, dpi()));
        GetTextMetricsW(dc.get(), &metrics);
    }
    int height = metrics.tmHeight + Px(2);
    // A narrow box (a number of two or three digits) keeps room for its text.
    int inset = std::min(Px(6), static_cast<int>(client.right) / 8);
    MoveWindow(edit_, inset, (client.bottom - height) / 2, std::max<int>(1, client.right - 2 * inset), height, TRUE);
}

std::string EditBox::content() const {
    if (!edit_) return {};
    int length = GetWindowTextLengthW(edit_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(edit_, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return WideToGbk(text);
}

void EditBox::SetContent(std::string_view content) {
    if (!edit_) return;
    settingContent_ = true;
    SetWindowTextW(edit_, GbkToWide(content).c_str());
    settingContent_ = false;
}

void EditBox::SetDigitsOnly(bool digitsOnly) {
    if (!edit_) return;
    LONG style = GetWindowLongW(edit_, GWL_STYLE);
    SetWindowLongW(edit_, GWL_STYLE, digitsOnly ? style | ES_NUMBER : style & ~ES_NUMBER);
}

void EditBox::SetHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT EditBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(); return 0;
    case WM_SETFOCUS: if (edit_) SetFocus(edit_); return 0;
    case WM_LBUTTONDOWN: if (edit_) SetFocus(edit_); return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) != edit_) return 0;
        if (HIWORD(wParam) == EN_CHANGE && !settingContent_ && onContentChanged) onContentChanged();
        if (HIWORD(wParam) == EN_KILLFOCUS && onFocusLost) onFocusLost();
        return 0;
    case WM_CTLCOLOREDIT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, theme::kText);
        SetBkColor(dc, theme::kCard);
        static const UniqueBrush card(CreateSolidBrush(theme::kCard));  // one brush for the process
        return reinterpret_cast<LRESULT>(card.get());
    }
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void EditBox::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    PaintParentBackground(hwnd_, dc);
    RECT r = paint.client();
    bool focused = edit_ && GetFocus() == edit_;
    Canvas canvas(dc);
    canvas.FillRoundRect(r, Px(5), ToArgb(theme::kCard));
    COLORREF frame = highlighted_ || focused ? theme::kAccent : theme::kBorder;
    canvas.StrokeRoundRect(r, Px(5), ToArgb(frame), highlighted_ ? Px(2) : Px(1));
}

}  // namespace lv::toolkit
