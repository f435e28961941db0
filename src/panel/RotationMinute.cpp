/*
 * Defines the minute length, with extern giving the const external linkage.
 */
#include "panel/Rotation.h"

namespace lv::panel {
extern const int kRotationMinuteMs = 60000;
}
