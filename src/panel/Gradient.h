#pragma once
// The gradient skin's colour walk: a slow cycle through red, blue and green, one step
// per tick. Stage and colour live from process start to end and are never reset.
#include "toolkit/Control.h"

namespace lv::panel {

struct GradientColour {
    int stage = 0;  // 0 only until the first climb to red is over
    int red = 0;
    int green = 0;
    int blue = 0;
};

// One tick: moves the colour on by its stage's step and gives the opaque colour.
toolkit::Argb GradientStep(GradientColour& gradient);

}  // namespace lv::panel
