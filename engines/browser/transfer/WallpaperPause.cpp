// A wallpaper that stands aside while nobody can see it. Minimising the page's window
// makes the page hidden (visibilitychange, no animation frames, so nothing is drawn and
// no frames come); freezing it then stops its timers too. Resuming undoes both in
// reverse order. The browser window keeps showing the last frame it drew.
#include "Browser.h"

namespace lvb {
namespace {

void SetWindowState(DevtoolsClient& client, int windowId, const char* state) {
    client.Send("Browser.setWindowBounds", {{"windowId", windowId}, {"bounds", {{"windowState", state}}}});
}

}  // namespace

void Browser::SetWallpaperPaused(bool paused) {
    if (wallpaperPaused_.exchange(paused) == paused) return;
    if (paused) screencast_.Stop();
    // The page hears of it while it still runs script; its sound capture stops with it.
    if (paused) pageHost_.SetPaused(PageHost::Pause::StandingAside, true);
    auto client = Runtime();
    const std::string target = targetId();
    if (!client || target.empty()) {
        if (!paused) pageHost_.SetPaused(PageHost::Pause::StandingAside, false);
        return;
    }
    // The window id is asked for each time: it is one short message, and the reply
    // keeps the two steps in order on the pipe.
    auto self = shared_from_this();
    client->Send("Browser.getWindowForTarget", {{"targetId", target}}, "", [self, paused](const Json& result, bool ok) {
        if (self->wallpaperPaused_ != paused) return;
        auto runtime = Runtime();
        if (ok && runtime) {
            const int windowId = static_cast<int>(IntegerOf(At(result, {"windowId"})));
            if (paused) {
                SetWindowState(*runtime, windowId, "minimized");
                self->SendToPage("Page.setWebLifecycleState", {{"state", "frozen"}});
            } else {
                self->SendToPage("Page.setWebLifecycleState", {{"state", "active"}});
                SetWindowState(*runtime, windowId, "normal");
                self->StartScreencastIfNeeded();
            }
        }
        // Told once it runs again: a frozen page runs no script.
        if (!paused) self->pageHost_.SetPaused(PageHost::Pause::StandingAside, false);
    });
}

// A page loaded while paused comes up hidden but not frozen.
void Browser::KeepPausedPageFrozen() { SendToPage("Page.setWebLifecycleState", {{"state", "frozen"}}); }

}  // namespace lvb

int __stdcall lvbSetWallpaperPaused(uint32_t browser, int paused) {
    GUARDED(0, {
        auto b = lvb::LookUpAs<lvb::Browser>(browser);
        if (!b) return 0;
        b->SetWallpaperPaused(paused != 0);
        return 1;
    })
}
