#include "PageHost.h"

#include <utility>

namespace lvb {

// The identifier of our script in the page's session; replies to an old registration
// that arrive after a newer one remove what they registered.
struct PageHost::Registration {
    std::mutex lock;
    uint64_t generation = 0;
    std::string identifier;
};

PageHost::PageHost(Sender send)
    : send_(std::move(send)),
      registration_(std::make_shared<Registration>()),
      capture_([this](const AudioLevels& levels) { Evaluate(AudioLevelsExpression(levels)); }) {}

PageHost::~PageHost() { Shutdown(); }

void PageHost::BeforeNavigation(const std::string& site, const std::optional<std::string>& projectText) {
    const WallpaperProject project = projectText ? ParseWallpaperProject(*projectText) : WallpaperProject{};
    std::lock_guard<std::mutex> guard(lock_);
    if (shut_) return;
    uint64_t generation;
    std::string previous;
    {
        std::lock_guard<std::mutex> registration(registration_->lock);
        generation = ++registration_->generation;
        previous = std::exchange(registration_->identifier, std::string());
    }
    if (!previous.empty())
        send_("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", previous}}, nullptr);
    send_("Page.addScriptToEvaluateOnNewDocument", {{"source", HostScriptSource(site, project, frameCap_, paused_, generation)}},
          [weak = std::weak_ptr<Registration>(registration_), generation, send = send_](const nlohmann::json& result,
                                                                                      bool ok) {
              auto registration = weak.lock();
              auto id = result.find("identifier");
              if (!ok || !registration || id == result.end() || !id->is_string()) return;
              std::lock_guard<std::mutex> guard(registration->lock);
              if (generation == registration->generation)
                  registration->identifier = id->get<std::string>();
              else
                  send("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", *id}}, nullptr);
          });
    wantsAudio_ = !site.empty() && project.supportsAudio;
    UpdateCapture();
}

void PageHost::SetPaused(bool paused) {
    std::lock_guard<std::mutex> guard(lock_);
    if (shut_ || paused == paused_) return;
    paused_ = paused;
    Evaluate(SetPausedExpression(paused));
    UpdateCapture();
}

void PageHost::SetFrameCap(int framesPerSecond) {
    std::lock_guard<std::mutex> guard(lock_);
    if (framesPerSecond > 0) frameCap_ = framesPerSecond;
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
