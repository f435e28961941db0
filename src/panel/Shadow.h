#pragma once
// A soft drop shadow for a top-level window: a click-through per-pixel-alpha window
// owned by the target, reaching `size` pixels beyond it on every side and following it
// through a subclass of its window procedure. All of its state lives in window
// properties, so a window needs nothing else to carry a shadow.
#include <windows.h>

#include <optional>
#include <string>

namespace lv {

namespace picture {
class MemoryImage;
}

inline constexpr const char* kShadowClassName = "Halvo.Shadow";
inline constexpr const char* kShadowProperty = "Halvo.WndShadow";
inline constexpr const char* kShadowProcProperty = "Halvo.WndShadow.Proc";
inline constexpr const char* kShadowColourProperty = "Halvo.WndShadow.Color";
inline constexpr const char* kShadowSizeProperty = "Halvo.WndShadow.Size";

// One of the two built-in pictures: the image it decodes into on first use and the
// PNG bytes it decodes.
struct ShadowPicture {
    picture::MemoryImage* image = nullptr;
    std::string pngBytes;
    bool failureLogged = false;  // a load that fails is tried again at each draw, logged once
};
// Hands in the pictures for colour 0 at sizes 5 and 10 (before the first attach).
void SetShadowPictures(ShadowPicture five, ShadowPicture ten);

// Attaches or updates the shadow; returns 1 when attached, 0 otherwise. A size given
// and below 1 removes the shadow and puts the window's own procedure back.
int AttachShadow(HWND window, COLORREF colour = 0, std::optional<int> size = std::nullopt);
// Places the shadow around the target and shows or hides it; visible defaults to the
// target's own visibility.
void SyncShadow(HWND window, std::optional<bool> visible = std::nullopt);
// Rebuilds the shadow's picture at width x height (0: the shadow's own size).
void RedrawShadow(HWND window, int width, int height);
LRESULT CALLBACK ShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The step of alpha between two rings for a size: 150 / size above 8, else 100 / size.
int ShadowRingStep(int size);

}  // namespace lv
