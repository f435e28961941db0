// make soak changes the wallpaper every 10 s: the program as shipped, with a rotation
// minute of 10 s and the interval box at 1.
#include "panel/Rotation.h"

namespace lv::panel {
extern const int kRotationMinuteMs = 10000;
}
