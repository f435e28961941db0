#include "panel/VolumeSaver.h"

#include <string>

#include "settings/Settings.h"

namespace lv::panel {

VolumeSaver::VolumeSaver()
    : VolumeSaver([] { return GetTickCount(); },
                  [](int position) { WriteSetting("音量", std::to_string(position).c_str()); }) {}

VolumeSaver::VolumeSaver(Clock clock, Writer writer) : clock_(std::move(clock)), writer_(std::move(writer)) {}

void VolumeSaver::Changed(int position) {
    pending_ = true;
    pendingPosition_ = position;
    if (!written_ || clock_() - lastWrite_ >= kMinimumGapMs) Write(position);
}

void VolumeSaver::Finished() {
    if (pending_) Write(pendingPosition_);
}

void VolumeSaver::Write(int position) {
    writer_(position);
    written_ = true;
    lastWrite_ = clock_();
    pending_ = false;
}

}  // namespace lv::panel
