#include "panel/Gradient.h"

namespace lv::panel {

toolkit::Argb GradientStep(GradientColour& g) {
    if (g.stage == 0) {
        g.red += 2;
        g.green = 5;
        g.blue = 0;
        if (g.red >= 213) g.stage = 1;  // and the stage 1 step runs in this same tick
    }
    switch (g.stage) {
    case 1:  // towards red
        g.red += 1;
        g.green = 255 - g.red;
        g.blue = 0;
        if (g.red == 255) g.stage = 2;
        break;
    case 2:  // towards blue
        g.red = 255 - g.blue;
        g.green = 0;
        g.blue += 1;
        if (g.blue == 255) g.stage = 3;
        break;
    case 3:  // towards green
        g.red = 0;
        g.green += 1;
        g.blue = 255 - g.green;
        if (g.green == 255) g.stage = 1;
        break;
    }
    return toolkit::MakeArgb(255, g.red, g.green, g.blue);
}

}  // namespace lv::panel
