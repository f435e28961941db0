/*
 * Owns the cover watch from Start to Stop and passes its verdict on to the video player and the
 * browsers.
 */
#include "app/StandAside.h"

#include "base/Log.h"

namespace lv {

void StandAside::OnChange(bool standAside) {
    LV_LOG_INFO(standAside ? "the wallpaper stands aside (reasons %#x)" : "the wallpaper shows again (%#x)",
                watch_ ? watch_->reasons() : 0u);
    player_.SetStandingAside(standAside);
    web_.SetStandingAside(standAside);
}

void StandAside::Start() {
    if (watch_) return;
    watch_ = std::make_unique<CoverWatch>();
    watch_->onMonitorsCovered = onMonitorsCovered;
    watch_->SetWatchedMonitors(monitorsShowingMonitorOne_);
    // A watch that cannot start is dropped, so StandsAside answers false and a later Start tries
    // again instead of returning early.
    if (!watch_->Start([this](bool standAside) { OnChange(standAside); })) watch_.reset();
}

void StandAside::Stop() { watch_.reset(); }

bool StandAside::StandsAside() const { return watch_ && watch_->StandsAside(); }

void StandAside::SetMonitorsShowingMonitorOne(unsigned mask) {
    monitorsShowingMonitorOne_ = mask;
    if (watch_) watch_->SetWatchedMonitors(mask);
}

}  // namespace lv
