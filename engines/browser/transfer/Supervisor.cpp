#include "Supervisor.h"

#include "Engine.h"
#include "Launcher.h"
#include "base/Log.h"

namespace lvb {

namespace {
constexpr DWORD kFirstBackOffMs = 1000;
}  // namespace

Supervisor& TheSupervisor() {
    static Supervisor* supervisor = new Supervisor;
    return *supervisor;
}

Supervisor::Supervisor()
    : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), work_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void Supervisor::Start() {
    std::lock_guard<std::mutex> guard(lock_);
    if (thread_.joinable()) {
        Wake();
        return;
    }
    ResetEvent(stop_.get());
    crashes_.clear();
    rendererCrashes_ = 0;
    reportedReady_ = false;
    thread_ = std::thread([this] { Run(); });
}

void Supervisor::Stop() {
    std::thread thread;
    std::shared_ptr<DevtoolsClient> client;
    {
        std::lock_guard<std::mutex> guard(lock_);
        SetEvent(stop_.get());
        thread = std::move(thread_);
        client = client_;
    }
    // Ends every wait of the thread on the browser.
    if (client) client->Close();
    if (thread.joinable()) thread.join();
}

std::shared_ptr<DevtoolsClient> Supervisor::Client() {
    std::lock_guard<std::mutex> guard(lock_);
    return client_;
}

void Supervisor::Publish(std::shared_ptr<DevtoolsClient> client) {
    std::lock_guard<std::mutex> guard(lock_);
    client_ = std::move(client);
}

void Supervisor::ReportRendererCrash() {
    ++rendererCrashes_;
    Wake();
}

void Supervisor::Run() {
    for (;;) {
        if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return;
        Outcome outcome = Outcome::Crashed;
        if (auto client = Connect()) {
            for (auto& browser : AllBrowsers()) browser->MarkForAttach();
            outcome = Watch(client);
            Publish(nullptr);
            client->Close();
            if (outcome == Outcome::Stopped) return;
            if (outcome == Outcome::Crashed && CountCrash("the browser process ended")) outcome = Outcome::GaveUp;
        } else if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) {
            return;
        } else if (CountCrash("the browser did not start")) {
            outcome = Outcome::GaveUp;
        }
        if (outcome == Outcome::GaveUp) {
            GiveUp();
            WaitForSingleObject(stop_.get(), INFINITE);
            return;
        }
        DWORD backOff = kFirstBackOffMs << (crashes_.size() - 1);
        if (WaitForSingleObject(stop_.get(), backOff) == WAIT_OBJECT_0) return;
    }
}

std::shared_ptr<DevtoolsClient> Supervisor::Connect() {
    std::unique_ptr<Transport> transport = LaunchBrowser(NextLaunchOptions(), stop_.get());
    if (!transport) return nullptr;
    auto client = std::make_shared<DevtoolsClient>(std::move(transport), OnRuntimeEvent);
    Publish(client);  // from here on Stop() can end the waits below
    if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) {
        Publish(nullptr);
        return nullptr;
    }
    bool ok = false;
    client->Call("Browser.setDownloadBehavior", {{"behavior", "deny"}}, "", 15000, &ok);
    if (ok) client->Call("Target.setDiscoverTargets", {{"discover", true}}, "", 15000, &ok);
    if (!ok) {
        LV_LOG_ERROR("the browser process does not answer on its pipe");
        Publish(nullptr);
        client->Close();
        return nullptr;
    }
    if (!reportedReady_) {
        reportedReady_ = true;
        ReportRuntimeReady();
    }
    return client;
}

bool Supervisor::AttachWaiting(DevtoolsClient& client) {
    for (auto& browser : AllBrowsers()) {
        if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return true;
        if (browser->NeedsAttach() && !browser->Attach(client)) return false;
    }
    return true;
}

Supervisor::Outcome Supervisor::Watch(const std::shared_ptr<DevtoolsClient>& client) {
    for (;;) {
        if (!AttachWaiting(*client)) {
            LV_LOG_ERROR("a page could not be opened in the browser");
            return Outcome::Crashed;
        }
        HANDLE waits[] = {stop_.get(), work_.get(), client->ReaderEnded(), client->BrowserExited()};
        DWORD count = waits[3] ? 4 : 3;
        DWORD woken = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) return Outcome::Stopped;
        if (woken == WAIT_OBJECT_0 + 1) {
            if (rendererCrashes_.exchange(0) > 0 && CountCrash("a page's renderer crashed")) return Outcome::GaveUp;
            continue;
        }
        if (woken == WAIT_FAILED) LV_LOG_LAST_ERROR("WaitForMultipleObjects");
        return Outcome::Crashed;
    }
}

bool Supervisor::CountCrash(const char* why) {
    auto now = std::chrono::steady_clock::now();
    while (!crashes_.empty() && now - crashes_.front() > kCrashWindow) crashes_.pop_front();
    crashes_.push_back(now);
    LV_LOG_WARN("web wallpapers: %s (%u in two minutes)", why, static_cast<unsigned>(crashes_.size()));
    return static_cast<int>(crashes_.size()) >= kCrashesToGiveUp;
}

void Supervisor::GiveUp() {
    LV_LOG_ERROR("web wallpapers: the browser crashed %d times in two minutes; it is not started again and "
                 "web wallpapers stay black",
                 kCrashesToGiveUp);
    for (auto& browser : AllBrowsers()) browser->ShowBlack();
}

}  // namespace lvb
