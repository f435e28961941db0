#pragma once
// The host side of one browser's pages: which script each new document gets, what is
// sent to the page while it shows, and when the sound capture runs.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "AudioCapture.h"
#include "HostScript.h"

namespace lvb {

class PageHost {
public:
    using Reply = std::function<void(const nlohmann::json& result, bool ok)>;
    // Sends one command to the page's session; a reply, when asked for, may never come.
    // True when it was sent and the calling thread may wait for the reply.
    using Sender = std::function<bool(const std::string& method, nlohmann::json params, Reply onReply)>;

    explicit PageHost(Sender send);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Before the main frame navigates: the host name the wallpaper is served from and
    // the text of its project.json, or "" and nullopt for a page that is no wallpaper.
    // Waits a moment for the browser to take the new script: false when the page on show
    // did not answer in that time.
    bool BeforeNavigation(const std::string& site, const std::optional<std::string>& projectText);
    // The page's session was replaced (the browser restarted): the next document gets
    // the same as the last one.
    void OnNewSession();
    // The page is paused while its window is hidden or while the wallpaper stands aside;
    // each is set on its own, from any thread.
    enum class Pause { Hidden, StandingAside };
    void SetPaused(Pause reason, bool paused);
    // The user's value of a property of the wallpaper served from site: held for every
    // later document of that site, and sent to the one showing now.
    void SetUserValue(const std::string& site, const std::string& key, const nlohmann::json& value);
    // Stops the capture; nothing is sent after it.
    void Shutdown();

private:
    struct Registration;
    // waitForIt: until the browser has the script, so that a navigation sent next finds it.
    // False when it waited and no answer came.
    bool Register(bool newSession, bool waitForIt = false);
    void Evaluate(const std::string& expression);
    void UpdateCapture();
    void ApplyUserValues();

    // A page that answers takes its script within a few milliseconds.
    static constexpr int kRegistrationWaitMs = 700;
    Sender send_;
    std::shared_ptr<Registration> registration_;
    std::mutex lock_;
    std::string site_;
    WallpaperProject project_;
    std::map<std::string, nlohmann::json> userValues_;  // site -> {key: value}
    bool paused_ = false;  // hidden_ || standingAside_
    bool hidden_ = false;
    bool standingAside_ = false;
    bool wantsAudio_ = false;
    bool shut_ = false;
    AudioCapture capture_;  // last: its thread ends before the rest goes
};

}  // namespace lvb
