/*
 * Makes the real windows the player acts on and answers message boxes from a second thread. The
 * video surface is a child of the host, both start hidden, and destroying the host takes the
 * surface with it. The watcher thread starts in its constructor, polls for a dialog with the
 * caption, notes its owner and text, then posts OK. Text() joins that thread before it returns the
 * string.
 */
#include "HostStandIn.h"

#include <string>

#include "settings/Settings.h"

namespace lvtest {

HostStandIn::HostStandIn() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlayerTestHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // For a second instance in one process the class already exists, so this call fails and the
    // windows use the earlier registration.
    RegisterClassA(&wc);
    host = CreateWindowExA(WS_EX_TOOLWINDOW, "PlayerTestHost", "", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                           wc.hInstance, nullptr);
    videoSurface = CreateWindowExA(0, "PlayerTestHost", "\xCD\xE2\xD0\xCE\xBF\xF2\x32", WS_CHILD, 0, 0, 320, 240,
                                   host, nullptr, wc.hInstance, nullptr);
}

HostStandIn::~HostStandIn() { DestroyWindow(host); }

void HostStandIn::ShowVideoSurface() { ShowWindow(videoSurface, SW_SHOWNA); }
void HostStandIn::ShowHostWindow() { ShowWindow(host, SW_SHOWNA); }
void HostStandIn::WriteSetting(const char* key, const char* value) { lv::WriteSetting(key, value); }

MessageBoxCloser::MessageBoxCloser(const char* caption, DWORD timeoutMs) : caption_(caption), timeoutMs_(timeoutMs) {
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

MessageBoxCloser::~MessageBoxCloser() { Text(); }

std::string MessageBoxCloser::Text() {
    // The handle is cleared after the join, so a repeated call, or the destructor's, goes straight
    // to the stored text.
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return text_;
}

DWORD WINAPI MessageBoxCloser::Watch(void* p) {
    auto* self = static_cast<MessageBoxCloser*>(p);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < self->timeoutMs_) {
        HWND box = FindWindowA("#32770", self->caption_);
        if (box && IsWindowVisible(box)) {
            Sleep(100);
            self->owner_ = GetWindow(box, GW_OWNER);
            if (self->watchDisabled) self->disabledHost_ = !IsWindowEnabled(self->watchDisabled);
            // The message is the static control with the most text.
            HWND child = nullptr;
            while ((child = FindWindowExA(box, child, "Static", nullptr))) {
                char text[1024] = {};
                GetWindowTextA(child, text, sizeof text);
                if (strlen(text) > self->text_.size()) self->text_ = text;
            }
            // Posted, not sent, so the watcher ends without waiting for the box's thread.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 0;
}

}  // namespace lvtest
