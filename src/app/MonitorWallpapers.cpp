#include "app/MonitorWallpapers.h"

#include <windows.h>

#include <vector>

#include "app/Application.h"
#include "base/Log.h"
#include "desktop/HostWindow.h"
#include "video/VideoEngine.h"

namespace lv {
namespace {

// The displays added to one engine instance; they go with it when it is destroyed.
struct MonitorDisplays {
    int engine = 0;
    std::vector<int> displays;
};
MonitorDisplays g_displays;

}  // namespace

void PresentVideoOnEveryMonitor() {
    VideoPlayer& player = *App().videoPlayer;
    const int engine = player.engineHandle();
    if (g_displays.engine == engine) {
        for (int display : g_displays.displays) engine::APlayer_RemoveDisplay(engine, display);
    }
    g_displays = {engine, {}};
    if (engine == 0) return;
    for (size_t monitor = 1; monitor < MonitorCount(); ++monitor) {
        HWND surface = VideoSurface(monitor);
        RECT client{};
        GetClientRect(surface, &client);
        const int display = engine::APlayer_AddDisplay(engine, surface, 0, 0, client.right, client.bottom);
        if (display == 0) {
            LV_LOG_ERROR("no video display on monitor %u (surface %p)", static_cast<unsigned>(monitor + 1), static_cast<void*>(surface));
            continue;
        }
        g_displays.displays.push_back(display);
    }
    // A held video shows its frame on the new displays too: a seek to where it is shows
    // the picture there at once, and nothing is opened again.
    if (!g_displays.displays.empty() && player.GetState() == APLAYER_STATE_PAUSED)
        player.SetPosition(player.GetPosition());
}

}  // namespace lv
