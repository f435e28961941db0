// The mouse handed to a wallpaper's page: the program watches the desktop and sends what
// the page should see, in the page's own pixels, through the DevTools input domain.
#include "Browser.h"
#include "base/Log.h"

namespace lvb {
namespace {

const char* const kKinds[] = {"mouseMoved", "mousePressed", "mouseReleased", "mouseWheel", "mouseWheel"};
const char* const kButtons[] = {"none", "left", "middle", "right"};
// One notch (120) scrolls as far as Chromium scrolls for it on Windows.
constexpr double kPixelsPerWheelUnit = 100.0 / 120.0;

}  // namespace
}  // namespace lvb

int __stdcall lvbSendMouseEvent(uint32_t browser, int kind, int x, int y, int button, int buttons, int clicks,
                                int delta) {
    GUARDED(0, {
        if (kind < LVB_MOUSE_MOVE || kind > LVB_MOUSE_HORIZONTAL_WHEEL) return 0;
        if (button < LVB_BUTTON_NONE || button > LVB_BUTTON_RIGHT) return 0;
        auto b = lvb::LookUpAs<lvb::Browser>(browser);
        if (!b) return 0;
        // The program speaks in the window's pixels; the page is laid out at the monitor's scale.
        const double scale = b->PageScale();
        lvb::Json params = {{"type", lvb::kKinds[kind]}, {"x", x / scale},  {"y", y / scale},
                            {"button", lvb::kButtons[button]},  {"buttons", buttons & 7},
                            {"clickCount", clicks < 0 ? 0 : clicks}};
        if (kind == LVB_MOUSE_WHEEL) {
            params["deltaX"] = 0;
            params["deltaY"] = -delta * lvb::kPixelsPerWheelUnit;  // the wheel turned away scrolls up
        } else if (kind == LVB_MOUSE_HORIZONTAL_WHEEL) {
            params["deltaX"] = delta * lvb::kPixelsPerWheelUnit;
            params["deltaY"] = 0;
        }
        b->SendToPage("Input.dispatchMouseEvent", std::move(params));
        return 1;
    })
}
