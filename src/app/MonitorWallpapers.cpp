#include "app/MonitorWallpapers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/StandAside.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "base/Window.h"
#include "library/WebCatalog.h"
#include "panel/MonitorChoice.h"
#include "video/VideoEngine.h"

namespace lv {

// What one monitor is to show.
struct MonitorWallpapers::Wanted {
    std::string video;
    std::string webFolder;
    std::string webPage = "index.html";
    bool webPageInside = true;
};

MonitorWallpapers::Wanted MonitorWallpapers::WantedOn(size_t monitorNumber) {
    Wanted wanted;
    const std::optional<panel::MonitorWallpaper> own = choices_.OwnWallpaper(monitorNumber);
    if (!own) {
        if (host_.VideoShownOnMonitorOne()) wanted.video = player_.currentVideoPath();
        else {
            wanted.webFolder = web_.currentFolder();
            wanted.webPage = web_.currentPage();
            wanted.webPageInside = web_.currentPageInside();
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
// it, or a new one on this monitor's surface.
int MonitorWallpapers::EngineShowing(const std::string& path, HWND firstSurface, std::vector<OwnVideo>& kept,
                                     const std::vector<Wanted>& wanteds) {
    if (host_.VideoShownOnMonitorOne() && path == player_.currentVideoPath() && player_.engineHandle() != 0)
        return player_.engineHandle();
    // An instance stays on its surface only while that monitor shows its video.
    const auto wants = [&](HWND surface) {
        for (size_t number = 2; number <= wanteds.size() + 1; ++number)
            if (host_.VideoSurface(number - 1) == surface) return wanteds[number - 2].video == path;
        return false;
    };
    for (const OwnVideo& video : kept)
        if (video.path == path) return video.engine;
    for (OwnVideo& video : ownVideos_) {
        if (video.engine == 0 || video.path != path || !IsWindow(video.surface) || !wants(video.surface)) continue;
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
    if (pausedByUser_) engine::APlayer_Pause(video.engine);
    kept.push_back(video);
    return video.engine;
}

namespace {
template <typename Videos>
bool IsOwnDisplay(int engine, HWND surface, const Videos& videos) {
    return std::any_of(videos.begin(), videos.end(),
                       [&](const auto& v) { return v.engine == engine && v.surface == surface; });
}

}  // namespace

void MonitorWallpapers::Arrange() {
    const size_t monitors = host_.MonitorCount();
    std::vector<OwnVideo> kept;
    std::vector<Mirror> wantedMirrors;
    std::vector<HWND> webSurfaces;
    unsigned showingMonitorOne = 1;
    std::vector<Wanted> wanteds;
    for (size_t number = 2; number <= monitors; ++number) wanteds.push_back(WantedOn(number));
    for (size_t number = 2; number <= monitors; ++number) {
        if (!choices_.OwnWallpaper(number)) showingMonitorOne |= 1u << (number - 1);
        const Wanted& wanted = wanteds[number - 2];
        HWND videoSurface = host_.VideoSurface(number - 1);
        HWND browserSurface = host_.BrowserSurface(number - 1);
        ShowWindow(videoSurface, wanted.video.empty() ? SW_HIDE : SW_SHOWNA);
        if (!wanted.video.empty()) {
            // The instance may already be on this very surface; otherwise one display of it.
            const int engine = EngineShowing(wanted.video, videoSurface, kept, wanteds);
            if (engine != 0 && !IsOwnDisplay(engine, videoSurface, kept)) wantedMirrors.push_back({engine, 0, videoSurface});
            if (web_.HasMonitorBrowser(browserSurface)) web_.LoadOnMonitor(browserSurface, "");
            continue;
        }
        if (wanted.webFolder.empty()) continue;
        webSurfaces.push_back(browserSurface);
        if (!web_.HasMonitorBrowser(browserSurface)) {
            const SIZE size = ClientSize(browserSurface);
            web_.CreateMonitorBrowser(browserSurface, size.cx, size.cy);
        }
        web_.LoadOnMonitor(browserSurface, wanted.webFolder, wanted.webPage, wanted.webPageInside);
    }
    // Instances no monitor shows any more end; those still shown stay as they play.
    for (const OwnVideo& video : ownVideos_)
        if (video.engine != 0) engine::APlayer_Destroy(video.engine);
    ownVideos_ = kept;
    // Displays stay where they are still wanted.
    std::vector<Mirror> mirrors;
    for (const Mirror& mirror : mirrors_) {
        auto same = std::find_if(wantedMirrors.begin(), wantedMirrors.end(), [&](const Mirror& w) {
            return w.engine == mirror.engine && w.surface == mirror.surface && w.display == 0;
        });
        if (same != wantedMirrors.end() && IsWindow(mirror.surface)) {
            same->display = mirror.display;
            continue;
        }
        engine::APlayer_RemoveDisplay(mirror.engine, mirror.display);
    }
    bool added = false;
    for (Mirror& mirror : wantedMirrors) {
        if (mirror.display == 0) {
            const SIZE size = ClientSize(mirror.surface);
            mirror.display = engine::APlayer_AddDisplay(mirror.engine, mirror.surface, 0, 0, size.cx, size.cy);
            if (mirror.display == 0) {
                LV_LOG_ERROR("no video display on surface %p", static_cast<void*>(mirror.surface));
                continue;
            }
            added = added || mirror.engine == player_.engineHandle();
        }
        mirrors.push_back(mirror);
    }
    mirrors_ = mirrors;
    // A held video shows its frame on a new display too: a seek to where it is shows the
    // picture there at once, and nothing is opened again.
    if (added && player_.GetState() == APLAYER_STATE_PAUSED) player_.SetPosition(player_.GetPosition());
    // The browsers of monitors gone end; one whose monitor shows a video keeps an empty
    // page, ready for the next.
    for (HWND surface : web_.MonitorBrowserSurfaces()) {
        if (std::find(webSurfaces.begin(), webSurfaces.end(), surface) == webSurfaces.end() &&
            !IsWindow(surface))
            web_.CloseMonitorBrowser(surface);
    }
    standAside_.SetMonitorsShowingMonitorOne(showingMonitorOne);
    SetCoveredMonitors(covered_);
}

void MonitorWallpapers::SetPaused(bool paused) {
    pausedByUser_ = paused;
    // Pages of other monitors hold with monitor 1's page.
    if (!web_.MonitorBrowserSurfaces().empty()) web_.SetPausedByUser(paused);
    for (const OwnVideo& video : ownVideos_) {
        if (paused) engine::APlayer_Pause(video.engine);
        else if (!video.standingAside) engine::APlayer_Play(video.engine);
    }
}

void MonitorWallpapers::SetCoveredMonitors(unsigned coveredMask) {
    covered_ = coveredMask;
    for (size_t monitor = 1; monitor < host_.MonitorCount(); ++monitor)
        web_.SetMonitorStandingAside(host_.BrowserSurface(monitor), (coveredMask & (1u << monitor)) != 0);
    for (OwnVideo& video : ownVideos_) {
        // Held while every monitor that shows it is covered.
        bool seen = false;
        for (size_t monitor = 1; monitor < host_.MonitorCount(); ++monitor) {
            const bool shows = host_.VideoSurface(monitor) == video.surface ||
                               std::any_of(mirrors_.begin(), mirrors_.end(), [&](const Mirror& m) {
                                   return m.engine == video.engine && m.surface == host_.VideoSurface(monitor);
                               });
            if (shows && !(coveredMask & (1u << monitor))) seen = true;
        }
        if (video.standingAside == !seen) continue;
        video.standingAside = !seen;
        LV_LOG_INFO(video.standingAside ? "%s stands aside: no monitor that shows it can be seen"
                                        : "%s shows again",
                    video.path.c_str());
        if (video.standingAside) engine::APlayer_Pause(video.engine);
        else if (!pausedByUser_) engine::APlayer_Play(video.engine);
    }
}

void MonitorWallpapers::Forget() {
    for (const OwnVideo& video : ownVideos_) engine::APlayer_Destroy(video.engine);
    ownVideos_.clear();
    mirrors_.clear();  // they went with monitor 1's instance
    for (HWND surface : web_.MonitorBrowserSurfaces()) web_.CloseMonitorBrowser(surface);
}

}  // namespace lv
