#include "PageHost.h"

#include <chrono>
#include <condition_variable>
#include <utility>
#include <vector>

#include "Engine.h"
#include "base/Log.h"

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

bool PageHost::BeforeNavigation(const std::string& site, const std::optional<std::string>& projectText) {
    std::lock_guard<std::mutex> guard(lock_);
    site_ = site;
    project_ = projectText ? ParseWallpaperProject(*projectText) : WallpaperProject{};
    ApplyUserValues();
    wantsAudio_ = !site.empty() && project_.supportsAudio;
    // A navigation to another site may start in a new renderer, which takes the scripts
    // the browser had confirmed when it began.
    const bool answered = Register(false, true);
    UpdateCapture();
    return answered;
}

void PageHost::OnNewSession() {
    std::lock_guard<std::mutex> guard(lock_);
    Register(true);
}

bool PageHost::Register(bool newSession, bool waitForIt) {
    if (shut_) return true;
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
    struct Answer {
        std::mutex lock;
        std::condition_variable came;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    auto keep = [weak = std::weak_ptr<Registration>(registration_), generation, answer](const nlohmann::json& result,
                                                                                         bool ok) {
        auto registration = weak.lock();
        auto id = result.find("identifier");
        if (ok && registration && id != result.end() && id->is_string()) {
            std::lock_guard<std::mutex> guard(registration->lock);
            if (generation == registration->generation)
                registration->identifier = id->get<std::string>();
            else
                registration->stale.push_back(id->get<std::string>());
        }
        std::lock_guard<std::mutex> guard(answer->lock);
        answer->done = true;
        answer->came.notify_all();
    };
    const bool mayWait = send_("Page.addScriptToEvaluateOnNewDocument",
                               {{"source", HostScriptSource(site_, project_, FrameRate(), paused_, generation)}}, keep);
    if (!waitForIt || !mayWait) return true;
    std::unique_lock<std::mutex> guard(answer->lock);
    if (answer->came.wait_for(guard, std::chrono::milliseconds(kRegistrationWaitMs), [&] { return answer->done; }))
        return true;
    LV_LOG_WARN("the browser did not confirm the host script within %d ms", kRegistrationWaitMs);
    return false;
}

void PageHost::SetPaused(Pause reason, bool paused) {
    std::lock_guard<std::mutex> guard(lock_);
    (reason == Pause::Hidden ? hidden_ : standingAside_) = paused;
    paused = hidden_ || standingAside_;
    if (shut_ || paused == paused_) return;
    paused_ = paused;
    Evaluate(SetPausedExpression(paused));
    // A document the page loads later (a reload of its own) starts as things are now.
    Register(false);
    UpdateCapture();
}

void PageHost::ApplyUserValues() {
    auto held = userValues_.find(site_);
    if (site_.empty() || held == userValues_.end()) return;
    for (auto& [key, value] : held->second.items()) {
        auto property = project_.userProperties.find(key);
        if (property != project_.userProperties.end()) *property = WithUserValue(*property, value);
    }
}

void PageHost::SetUserValue(const std::string& site, const std::string& key, const nlohmann::json& value) {
    std::lock_guard<std::mutex> guard(lock_);
    if (shut_ || site.empty()) return;
    nlohmann::json& held = userValues_[site];
    if (!held.is_object()) held = nlohmann::json::object();
    held[key] = value;
    if (site != site_) return;
    auto property = project_.userProperties.find(key);
    if (property == project_.userProperties.end()) return;
    *property = WithUserValue(*property, value);
    Evaluate(UserPropertyExpression(key, *property));
    // A document the page loads later (a reload of its own) starts with it too.
    Register(false);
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
