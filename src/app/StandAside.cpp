#include "app/StandAside.h"

#include <memory>

#include "app/MonitorWallpapers.h"
#include "base/Log.h"
#include "desktop/CoverWatch.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {

std::unique_ptr<CoverWatch> g_watch;
VideoPlayer* g_player = nullptr;
unsigned g_monitorsShowingMonitorOne = 1;  // kept for a watch started later

void OnStandAsideChange(bool standAside) {
    LV_LOG_INFO(standAside ? "the wallpaper stands aside (reasons %#x)" : "the wallpaper shows again (%#x)",
                g_watch ? g_watch->reasons() : 0u);
    if (g_player) g_player->SetStandingAside(standAside);
    SetWebWallpaperPaused(standAside);
}

}  // namespace

void StartStandingAside(VideoPlayer& player) {
    if (g_watch) return;
    g_player = &player;
    g_watch = std::make_unique<CoverWatch>();
    g_watch->onMonitorsCovered = SetCoveredMonitors;
    g_watch->SetWatchedMonitors(g_monitorsShowingMonitorOne);
    if (!g_watch->Start(OnStandAsideChange)) g_watch.reset();
}

void StopStandingAside() {
    g_watch.reset();
    g_player = nullptr;
}

bool WallpaperStandsAside() { return g_watch && g_watch->StandsAside(); }

void SetMonitorsShowingMonitorOne(unsigned mask) {
    g_monitorsShowingMonitorOne = mask;
    if (g_watch) g_watch->SetWatchedMonitors(mask);
}

}  // namespace lv
