#include "panel/SplashWindow.h"

#include <string>

#include "base/Log.h"
#include "base/Window.h"
#include "panel/Fade.h"
#include "toolkit/PictureBox.h"
#include "toolkit/Timer.h"

namespace lv {
namespace {

constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kSide = 400;
constexpr UINT kLastFrameShown = WM_APP + 1;

class SplashWindow : public WindowBase<SplashWindow> {
public:
    SplashWindow(std::string_view animation, const SplashObserver* observer)
        : animation_(animation), observer_(observer) {}

    bool Create(HWND owner) {
        RegisterWindowClassOnce(kSplashClassName, StaticProcedure, 0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        const toolkit::Scale scale(MonitorDpiAt(POINT{kLeft, kTop}));
        return CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW, kSplashClassName, "", WS_POPUP, scale.Px(kLeft),
                               scale.Px(kTop), scale.Px(kSide), scale.Px(kSide), owner, nullptr,
                               GetModuleHandleA(nullptr), this) != nullptr;
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_CREATE: OnCreate(); return 0;
        case kLastFrameShown: OnWaitTick(); return 0;
        case WM_DPICHANGED: toolkit::ApplyDpiChange(hwnd_, wParam, lParam); return 0;
        }
        return DefaultProcedure(message, wParam, lParam);
    }

private:
    void OnCreate() {
        // The whole splash fades over the desktop; it starts invisible.
        SetOpacity(0);
        picture_.Create(hwnd_, "图片框EX1", 0, 0, kSide, kSide);
        picture_.SetGround(RGB(0, 0, 0));
        picture_.onFrameShown = [this](int frame) { OnFrameShown(frame); };
        fadeInTimer_.Create(hwnd_, "时钟1", 1);
        fadeInTimer_.onTick = [this] { OnFadeInTick(); };
        waitTimer_.Create(hwnd_, "时钟3", 0);
        waitTimer_.onTick = [this] { OnWaitTick(); };
    }

    void SetOpacity(int opacity) { SetLayeredWindowAttributes(hwnd_, 0, static_cast<BYTE>(opacity), LWA_ALPHA); }

    void OnFadeInTick() {
        if (!fade_.running()) fade_.Start(0, Fade::kIn, kSplashFadeStepMs, [this](int o) { SetOpacity(o); });
        if (!fade_.Advance()) return;
        fadeInTimer_.SetPeriod(0);
        picture_.SetPicture(animation_);
        waitTimer_.SetPeriod(1);
        // An animation that does not decode has no last frame to wait for.
        if (picture_.frameCount() == 0) {
            LV_LOG_ERROR("splash animation of %lu bytes does not decode", static_cast<unsigned long>(animation_.size()));
            StartFadeOut(0);
        }
    }

    void OnFrameShown(int frame) {
        if (observer_ && observer_->frameShown) observer_->frameShown(frame, picture_.frameCount());
        // The last frame shows for one frame's time only: look at once, not at the next poll.
        if (frame == picture_.frameCount()) PostMessageA(hwnd_, kLastFrameShown, 0, 0);
    }

    // Waits for the animation's last frame, then clears it and fades out.
    void OnWaitTick() {
        if (fadingOut_) {
            if (fade_.Advance()) DestroyWindow(hwnd_);
            return;
        }
        if (picture_.frameCount() == 0 || picture_.currentFrame() != picture_.frameCount()) return;
        const int shown = picture_.currentFrame();
        picture_.ClearPicture();
        StartFadeOut(shown);
    }

    void StartFadeOut(int frameShownAtClear) {
        if (observer_ && observer_->cleared) observer_->cleared(frameShownAtClear);
        fadingOut_ = true;
        fade_.Start(255, Fade::kOut, kSplashFadeStepMs, [this](int o) { SetOpacity(o); });
    }

    std::string animation_;
    const SplashObserver* observer_;
    toolkit::PictureBox picture_;  // "图片框EX1"
    toolkit::Timer fadeInTimer_;   // "时钟1"
    toolkit::Timer waitTimer_;     // "时钟3"
    Fade fade_;
    bool fadingOut_ = false;
};

}  // namespace

void ShowSplash(HWND owner, std::string_view animation, const SplashObserver* observer) {
    SplashWindow splash(animation, observer);
    if (!splash.Create(owner)) {
        LV_LOG_LAST_ERROR("CreateWindowEx %s", kSplashClassName);
        return;
    }
    const bool ownerWasEnabled = owner && !EnableWindow(owner, FALSE);
    ShowWindow(splash.hwnd(), SW_SHOWNA);
    // The modal loop: the only one running until the splash has destroyed itself.
    MSG msg;
    bool quit = false;
    while (IsWindow(splash.hwnd())) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (HWND window = splash.hwnd()) DestroyWindow(window);
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

}  // namespace lv
