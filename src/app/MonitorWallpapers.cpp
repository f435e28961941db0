#include "app/MonitorWallpapers.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/StandAside.h"
#include "base/Log.h"
#include "desktop/HostWindow.h"
#include "library/WebCatalog.h"
#include "panel/MonitorChoice.h"
#include "base/RunDirectory.h"
#include "video/VideoEngine.h"
#include "web/WebWallpaper.h"

namespace lv {
namespace {

// What one monitor is to show.
struct Wanted {
    std::string video;
    std::string webFolder;
    std::string webPage = "index.html";
    bool webPageInside = true;
};

// An engine instance of a video that monitor 1 does not show, on the surface of the
// first monitor that shows it.
struct OwnVideo {
    int engine = 0;
    std::string path;
    HWND surface = nullptr;
    bool standingAside = false;
};

// One more display of an instance, on another monitor's video surface.
struct Mirror {
    int engine = 0;
    int display = 0;
    HWND surface = nullptr;
};

std::vector<OwnVideo> g_ownVideos;
std::vector<Mirror> g_mirrors;
bool g_pausedByUser = false;
unsigned g_covered = 0;

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

Wanted WantedOn(size_t monitorNumber) {
    Wanted wanted;
    const std::optional<panel::MonitorWallpaper> own = panel::OwnWallpaper(monitorNumber);
    if (!own) {
        if (VideoShownOnMonitorOne()) wanted.video = App().videoPlayer->currentVideoPath();
        else {
            wanted.webFolder = CurrentWebWallpaper();
            wanted.webPage = CurrentWebWallpaperPage();
            wanted.webPageInside = CurrentWebWallpaperPageInside();
        }
        return wanted;
    }
    if (own->video) {
        wanted.video = own->path;
        return wanted;
    }
    const std::string root = RunDirectory() + "\\weidong";
    wanted.webFolder = CatalogFolderOf(root, own->path);
    if (wanted.webFolder.empty()) return wanted;
    const WebWallpaper page = ReadWebWallpaper(root, wanted.webFolder, false);
    wanted.webPage = page.pageName;
    wanted.webPageInside = page.pageInside;
    return wanted;
}

// Monitor 1's instance when it shows that video, else an instance of its own: one kept
// already for another monitor, one that played before on a surface that still wants
// it, or a new one on this monitor's surface. wants tells whether a surface is to show
// a video.
int EngineShowing(const std::string& path, HWND firstSurface, std::vector<OwnVideo>& kept,
                  const std::function<bool(HWND surface, const std::string& path)>& wants) {
    VideoPlayer& player = *App().videoPlayer;
    if (VideoShownOnMonitorOne() && path == player.currentVideoPath() && player.engineHandle() != 0)
        return player.engineHandle();
    for (const OwnVideo& video : kept)
        if (video.path == path) return video.engine;
    for (OwnVideo& video : g_ownVideos) {
        if (video.engine == 0 || video.path != path || !IsWindow(video.surface) || !wants(video.surface, path)) continue;
        kept.push_back(video);
        video.engine = 0;  // taken
        return kept.back().engine;
    }
    const SIZE size = ClientSize(firstSurface);
    OwnVideo video;
    video.path = path;
    video.surface = firstSurface;
    video.engine = engine::APlayer_Create(firstSurface, 0, 0, size.cx, size.cy, nullptr, nullptr, nullptr, 0, 0, 0,
                                          nullptr, 0);
    if (video.engine == 0) {
        LV_LOG_ERROR("no video engine instance for %s on surface %p", path.c_str(), static_cast<void*>(firstSurface));
        return 0;
    }
    // Only monitor 1's video is heard.
    engine::APlayer_SetVolume(video.engine, 0);
    if (engine::APlayer_OpenA(video.engine, path.c_str()) == 0) LV_LOG_ERROR("the video engine cannot open %s", path.c_str());
    if (g_pausedByUser) engine::APlayer_Pause(video.engine);
    kept.push_back(video);
    return video.engine;
}

bool IsOwnDisplay(int engine, HWND surface, const std::vector<OwnVideo>& videos) {
    return std::any_of(videos.begin(), videos.end(),
                       [&](const OwnVideo& v) { return v.engine == engine && v.surface == surface; });
}

}  // namespace

void ArrangeMonitorWallpapers() {
    const size_t monitors = MonitorCount();
    std::vector<OwnVideo> kept;
    std::vector<Mirror> wantedMirrors;
    std::vector<HWND> webSurfaces;
    unsigned showingMonitorOne = 1;
    std::vector<Wanted> wanteds;
    for (size_t number = 2; number <= monitors; ++number) wanteds.push_back(WantedOn(number));
    // An instance stays on its surface only while that monitor shows its video.
    const auto wants = [&](HWND surface, const std::string& path) {
        for (size_t number = 2; number <= monitors; ++number)
            if (VideoSurface(number - 1) == surface) return wanteds[number - 2].video == path;
        return false;
    };
    for (size_t number = 2; number <= monitors; ++number) {
        if (!panel::OwnWallpaper(number)) showingMonitorOne |= 1u << (number - 1);
        const Wanted& wanted = wanteds[number - 2];
        HWND videoSurface = VideoSurface(number - 1);
        HWND browserSurface = BrowserSurface(number - 1);
        ShowWindow(videoSurface, wanted.video.empty() ? SW_HIDE : SW_SHOWNA);
        if (!wanted.video.empty()) {
            // The instance may already be on this very surface; otherwise one display of it.
            const int engine = EngineShowing(wanted.video, videoSurface, kept, wants);
            if (engine != 0 && !IsOwnDisplay(engine, videoSurface, kept)) wantedMirrors.push_back({engine, 0, videoSurface});
            if (HasMonitorBrowser(browserSurface)) LoadWebWallpaperOnMonitor(browserSurface, "");
            continue;
        }
        if (wanted.webFolder.empty()) continue;
        webSurfaces.push_back(browserSurface);
        if (!HasMonitorBrowser(browserSurface)) {
            const SIZE size = ClientSize(browserSurface);
            CreateMonitorBrowser(browserSurface, size.cx, size.cy);
        }
        LoadWebWallpaperOnMonitor(browserSurface, wanted.webFolder, wanted.webPage, wanted.webPageInside);
    }
    // Instances no monitor shows any more end; those still shown stay as they play.
    for (const OwnVideo& video : g_ownVideos)
        if (video.engine != 0) engine::APlayer_Destroy(video.engine);
    g_ownVideos = kept;
    // Displays stay where they are still wanted.
    std::vector<Mirror> mirrors;
    for (const Mirror& mirror : g_mirrors) {
        auto same = std::find_if(wantedMirrors.begin(), wantedMirrors.end(), [&](const Mirror& w) {
            return w.engine == mirror.engine && w.surface == mirror.surface && w.display == 0;
        });
        if (same != wantedMirrors.end() && IsWindow(mirror.surface)) {
            same->display = mirror.display;
            continue;
        }
        engine::APlayer_RemoveDisplay(mirror.engine, mirror.display);
    }
    VideoPlayer& player = *App().videoPlayer;
    bool added = false;
    for (Mirror& mirror : wantedMirrors) {
        if (mirror.display == 0) {
            const SIZE size = ClientSize(mirror.surface);
            mirror.display = engine::APlayer_AddDisplay(mirror.engine, mirror.surface, 0, 0, size.cx, size.cy);
            if (mirror.display == 0) {
                LV_LOG_ERROR("no video display on surface %p", static_cast<void*>(mirror.surface));
                continue;
            }
            added = added || mirror.engine == player.engineHandle();
        }
        mirrors.push_back(mirror);
    }
    g_mirrors = mirrors;
    // A held video shows its frame on a new display too: a seek to where it is shows the
    // picture there at once, and nothing is opened again.
    if (added && player.GetState() == APLAYER_STATE_PAUSED) player.SetPosition(player.GetPosition());
    // The browsers of monitors gone end; one whose monitor shows a video keeps an empty
    // page, ready for the next.
    for (HWND surface : MonitorBrowserSurfaces()) {
        if (std::find(webSurfaces.begin(), webSurfaces.end(), surface) == webSurfaces.end() &&
            !IsWindow(surface))
            CloseMonitorBrowser(surface);
    }
    if (App().standAside) App().standAside->SetMonitorsShowingMonitorOne(showingMonitorOne);
    SetCoveredMonitors(g_covered);
}

void PauseMonitorWallpapers(bool paused) {
    g_pausedByUser = paused;
    // Pages of other monitors hold with monitor 1's page.
    if (!MonitorBrowserSurfaces().empty()) SetWebWallpaperPausedByUser(paused);
    for (const OwnVideo& video : g_ownVideos) {
        if (paused) engine::APlayer_Pause(video.engine);
        else if (!video.standingAside) engine::APlayer_Play(video.engine);
    }
}

void SetCoveredMonitors(unsigned coveredMask) {
    g_covered = coveredMask;
    for (size_t monitor = 1; monitor < MonitorCount(); ++monitor)
        SetMonitorBrowserStandingAside(BrowserSurface(monitor), (coveredMask & (1u << monitor)) != 0);
    for (OwnVideo& video : g_ownVideos) {
        // Held while every monitor that shows it is covered.
        bool seen = false;
        for (size_t monitor = 1; monitor < MonitorCount(); ++monitor) {
            const bool shows = VideoSurface(monitor) == video.surface ||
                               std::any_of(g_mirrors.begin(), g_mirrors.end(), [&](const Mirror& m) {
                                   return m.engine == video.engine && m.surface == VideoSurface(monitor);
                               });
            if (shows && !(coveredMask & (1u << monitor))) seen = true;
        }
        if (video.standingAside == !seen) continue;
        video.standingAside = !seen;
        LV_LOG_INFO(video.standingAside ? "%s stands aside: no monitor that shows it can be seen"
                                        : "%s shows again",
                    video.path.c_str());
        if (video.standingAside) engine::APlayer_Pause(video.engine);
        else if (!g_pausedByUser) engine::APlayer_Play(video.engine);
    }
}

void ForgetMonitorWallpapers() {
    for (const OwnVideo& video : g_ownVideos) engine::APlayer_Destroy(video.engine);
    g_ownVideos.clear();
    g_mirrors.clear();  // they went with monitor 1's instance
    for (HWND surface : MonitorBrowserSurfaces()) CloseMonitorBrowser(surface);
}

}  // namespace lv
