#include "HostStandIn.h"

#include <string>

#include "settings/Settings.h"
#include "video/VideoPlayer.h"

namespace {
HWND g_host = nullptr;
HWND g_videoSurface = nullptr;
int g_clears = 0;

void ShowHost() { ShowWindow(g_host, SW_SHOWNA); }
void ShowVideoSurface() { ShowWindow(g_videoSurface, SW_SHOWNA); }
int g_sliderPosition = 100;
void CountClear() { ++g_clears; }
int SliderPosition() { return g_sliderPosition; }
}  // namespace

namespace lvtest {

HostStandIn::HostStandIn() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlayerTestHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&wc);
    host = CreateWindowExA(WS_EX_TOOLWINDOW, "PlayerTestHost", "", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                           wc.hInstance, nullptr);
    videoSurface = CreateWindowExA(0, "PlayerTestHost", "\xCD\xE2\xD0\xCE\xBF\xF2\x32", WS_CHILD, 0, 0, 320, 240,
                                   host, nullptr, wc.hInstance, nullptr);
    g_host = host;
    g_videoSurface = videoSurface;
    g_clears = 0;
    // As the program does at start-up, with these windows and the real settings file.
    lv::SetVideoPlayerActions({ShowVideoSurface, ShowHost, CountClear, lv::WriteSetting, SliderPosition});
}

HostStandIn::~HostStandIn() {
    lv::SetVideoPlayerActions({});
    g_host = g_videoSurface = nullptr;
    DestroyWindow(host);
}

int ClearWebPageCalls() { return g_clears; }
void SetSliderPosition(int position) { g_sliderPosition = position; }

MessageBoxCloser::MessageBoxCloser(const char* caption, DWORD timeoutMs) : caption_(caption), timeoutMs_(timeoutMs) {
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

MessageBoxCloser::~MessageBoxCloser() { Text(); }

std::string MessageBoxCloser::Text() {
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
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 0;
}

}  // namespace lvtest
