#pragma once
// The position of MainWindow's volume slider "音量", 0 to 100. The control panel owns
// the slider and takes this function over; until then the position is what was last
// set here (100 at start).
namespace lv {

int VolumeSliderPosition();
void SetVolumeSliderPosition(int position);

}  // namespace lv
