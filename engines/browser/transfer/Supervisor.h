#pragma once
// The one browser process of all browsers: started with the first browser, started
// again (with back-off) when it crashes, each browser then showing again the page it
// showed, given up after three crashes in two minutes until a wallpaper is chosen
// again, and ended with the last browser. A page's renderer that crashes is its page's
// affair (Browser::OnRendererCrashed); one that holds too much memory is ended here. A
// page that only hangs is left alone until another is chosen.
#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "Devtools.h"
#include "base/Handles.h"

namespace lvb {

class Supervisor {
public:
    Supervisor();
    // Starts the supervising thread unless it runs; a browser waiting to be attached is
    // attached by it.
    void Start();
    // Ends the browser process and joins the thread. Not on an engine thread.
    void Stop();
    // Something changed: a browser was added or its renderer crashed.
    void Wake() { SetEvent(work_.get()); }
    void ReportRendererCrash();
    // The user chose a wallpaper: after giving up, the browser is started again.
    void StartAfresh();
    // The connected client, or null.
    std::shared_ptr<DevtoolsClient> Client();

    static constexpr int kCrashesToGiveUp = 3;
    static constexpr std::chrono::seconds kCrashWindow{120};

private:
    enum class Outcome { Stopped, Crashed, GaveUp };
    void Run();
    std::shared_ptr<DevtoolsClient> Connect();
    Outcome Watch(const std::shared_ptr<DevtoolsClient>& client);
    bool AttachWaiting(DevtoolsClient& client);
    static bool AnyPageOpen();
    void CheckRendererMemory(DevtoolsClient& client);
    // Counts a crash; true when it is time to give up.
    bool CountCrash(const char* why);
    void GiveUp();
    void Publish(std::shared_ptr<DevtoolsClient> client);

    std::mutex lock_;
    std::shared_ptr<DevtoolsClient> client_;
    lv::UniqueHandle stop_, work_, afresh_;
    std::thread thread_;
    std::deque<std::chrono::steady_clock::time_point> crashes_;  // the supervising thread's
    bool reportedReady_ = false;
};

// The program's one supervisor; never destroyed, so nothing of it runs while the
// process ends.
Supervisor& TheSupervisor();

}  // namespace lvb
