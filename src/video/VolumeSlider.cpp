/*
 * Holds one process-wide slider position, 100 until first set.
 */
#include "video/VolumeSlider.h"

namespace lv {
namespace {
int g_position = 100;
}

int VolumeSliderPosition() { return g_position; }
void SetVolumeSliderPosition(int position) { g_position = position; }

}  // namespace lv
