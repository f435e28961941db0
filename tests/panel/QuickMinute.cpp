// A rotation minute that passes quickly, for tests that wait for rotation ticks.
#include "panel/Rotation.h"

namespace lv::panel {
extern const int kRotationMinuteMs = 1500;
}
