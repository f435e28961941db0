#pragma once
// The display scale of a window of ours. Each top-level window has one: the DPI of its
// monitor until Windows announces another with WM_DPICHANGED, which ApplyDpiChange
// records. Every control of the toolkit takes its place, size, fonts and pictures from
// the scale of the top-level window it is in, so one change lays a whole window out again.
#include <windows.h>

#include "base/Dpi.h"

namespace lv::toolkit {

class Scale {
public:
    explicit Scale(UINT dpi = kDesignDpi) : dpi_(dpi ? dpi : kDesignDpi) {}
    // The scale of the window's top-level window; null gives the system's.
    static Scale Of(HWND window);

    UINT dpi() const { return dpi_; }
    double factor() const { return dpi_ / static_cast<double>(kDesignDpi); }
    bool designSize() const { return dpi_ == kDesignDpi; }
    // A 96-DPI length in device pixels, and back.
    int Px(int designPixels) const { return ScaleToDpi(designPixels, dpi_); }
    float Px(float designPixels) const { return static_cast<float>(designPixels * factor()); }
    int Design(int devicePixels) const { return UnscaleFromDpi(devicePixels, dpi_); }

private:
    UINT dpi_;
};

// Gives a top-level window its scale ahead of Windows: a popup takes its owner's.
void SetWindowScale(HWND topLevel, UINT dpi);
// WM_DPICHANGED of a top-level window: records the new DPI, moves the window to the
// suggested rectangle and has every control in it lay itself out again at the new scale.
void ApplyDpiChange(HWND topLevel, WPARAM wParam, LPARAM lParam);
// What ApplyDpiChange sends every window inside the top-level window once it has its
// new size (the controls answer it; wParam is the new DPI).
UINT ScaleChangedMessage();

}  // namespace lv::toolkit
