#include "app/StandAside.h"

#include <memory>

#include "base/Log.h"
#include "desktop/CoverWatch.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {

std::unique_ptr<CoverWatch> g_watch;
VideoPlayer* g_player = nullptr;
std::function<void()> g_shownAgain;

void OnStandAsideChange(bool standAside) {
    LV_LOG_INFO(standAside ? "the wallpaper stands aside (reasons %#x)" : "the wallpaper shows again (%#x)",
                g_watch ? g_watch->reasons() : 0u);
    if (g_player) g_player->SetStandingAside(standAside);
    SetWebWallpaperPaused(standAside);
    if (!standAside && g_shownAgain) g_shownAgain();
}

}  // namespace

void StartStandingAside(VideoPlayer& player) {
    if (g_watch) return;
    g_player = &player;
    g_watch = std::make_unique<CoverWatch>();
    if (!g_watch->Start(OnStandAsideChange)) g_watch.reset();
}

void StopStandingAside() {
    g_watch.reset();
    g_player = nullptr;
}

bool WallpaperStandsAside() { return g_watch && g_watch->StandsAside(); }

void SetWallpaperShownAgainHandler(std::function<void()> handler) { g_shownAgain = std::move(handler); }

}  // namespace lv
