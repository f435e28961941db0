#include "PageHost.h"

#include <utility>
#include <vector>

#include "Engine.h"

namespace lvb {

// Our script's registration in the page's session. A reply that comes after a newer
// registration began leaves its identifier to be removed with the next one.
struct PageHost::Registration {
    std::mutex lock;
    uint64_t generation = 0;
    std::string identifier;
    std::vector<std::string> stale;
};

PageHost::PageHost(Sender send)
    : send_(std::move(send)),
      registration_(std::make_shared<Registration>()),
      capture_([this](const AudioLevels& levels) { Evaluate(AudioLevelsExpression(levels)); }) {}

PageHost::~PageHost() { Shutdown(); }

void PageHost::BeforeNavigation(const std::string& site, const std::optional<std::string>& projectText) {
    std::lock_guard<std::mutex> guard(lock_);
    site_ = site;
    project_ = projectText ? ParseWallpaperProject(*projectText) : WallpaperProject{};
    wantsAudio_ = !site.empty() && project_.supportsAudio;
    Register(false);
    UpdateCapture();
}

void PageHost::OnNewSession() {
    std::lock_guard<std::mutex> guard(lock_);
    Register(true);
}

void PageHost::Register(bool newSession) {
    if (shut_) return;
    uint64_t generation;
    std::vector<std::string> old;
    {
        std::lock_guard<std::mutex> registration(registration_->lock);
        generation = ++registration_->generation;
        old.swap(registration_->stale);
        if (!registration_->identifier.empty()) old.push_back(std::exchange(registration_->identifier, std::string()));
    }
    // A new session has none of the old one's scripts.
    if (!newSession)
        for (const std::string& id : old) send_("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", id}}, nullptr);
    auto keep = [weak = std::weak_ptr<Registration>(registration_), generation](const nlohmann::json& result, bool ok) {
        auto registration = weak.lock();
        auto id = result.find("identifier");
        if (!ok || !registration || id == result.end() || !id->is_string()) return;
        std::lock_guard<std::mutex> guard(registration->lock);
        if (generation == registration->generation)
            registration->identifier = id->get<std::string>();
        else
            registration->stale.push_back(id->get<std::string>());
    };
    send_("Page.addScriptToEvaluateOnNewDocument",
          {{"source", HostScriptSource(site_, project_, FrameRate(), paused_, generation)}}, keep);
}

void PageHost::SetPaused(Pause reason, bool paused) {
    std::lock_guard<std::mutex> guard(lock_);
    (reason == Pause::Hidden ? hidden_ : standingAside_) = paused;
    paused = hidden_ || standingAside_;
    if (shut_ || paused == paused_) return;
    paused_ = paused;
    Evaluate(SetPausedExpression(paused));
    UpdateCapture();
}

void PageHost::Shutdown() {
    std::lock_guard<std::mutex> guard(lock_);
    shut_ = true;
    capture_.Stop();
}

// Only while a page that asked for sound shows.
void PageHost::UpdateCapture() {
    if (wantsAudio_ && !paused_ && !shut_)
        capture_.Start();
    else
        capture_.Stop();
}

void PageHost::Evaluate(const std::string& expression) {
    send_("Runtime.evaluate", {{"expression", expression}, {"silent", true}}, nullptr);
}

}  // namespace lvb
