/*
 * One thread carries the browser process through its life. Run has Connect launch it and open a
 * client, marks the browsers for attaching and stays in Watch, which attaches them and sleeps
 * until there is work, a memory check, a stop or the end of the browser. Other threads reach it
 * through three events and the client published under lock_. A lost browser or a failed launch
 * goes to CountCrash, which decides between another start after a back-off and giving up until
 * StartAfresh.
 */
#include "Supervisor.h"

#include "Browser.h"
#include "Launcher.h"
#include <psapi.h>

#include <cstdlib>
#include <string>

#include "base/Handles.h"
#include "base/Log.h"
#include "base/WineShim.h"

namespace lvb {

namespace {
constexpr DWORD kFirstBackOffMs = 1000;
// How often the renderers' memory is looked at.
constexpr DWORD kMemoryCheckMs = 1000;

// What a browser process holds: resident bytes of the Unix process under Wine (read from
// /proc, which Wine shows as Z:\proc), private bytes on Windows; 0 when unknown.
uint64_t ProcessMemoryBytes(int pid) {
    if (pid <= 0) return 0;
    if (lv::RunningUnderWine()) {
        const std::wstring path = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\status";
        lv::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        if (!file) return 0;
        std::string text;
        char piece[4096];
        DWORD read = 0;
        while (text.size() < 65536 && ReadFile(file.get(), piece, sizeof piece, &read, nullptr) && read > 0)
            text.append(piece, read);
        // The number starts after the six characters of the label, and strtoull skips the blanks
        // before it. It is in kB, so "VmRSS:  2048 kB" gives 2048 * 1024 = 2097152 bytes.
        const size_t at = text.find("VmRSS:");
        return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + 6, nullptr, 10) * 1024;
    }
    lv::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    PROCESS_MEMORY_COUNTERS_EX counters{};
    // The size tells the call that the larger EX structure is passed, so that it fills in
    // PrivateUsage.
    counters.cb = sizeof counters;
    if (!process ||
        !K32GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return 0;
    return counters.PrivateUsage;
}
}  // namespace

Supervisor& TheSupervisor() {
    static Supervisor* supervisor = new Supervisor;
    return *supervisor;
}

// stop_ is manual-reset: once set it ends every later wait too, until Start resets it. work_ and
// afresh_ are reset by the wait that takes them, and keep a signal set while nobody waits.
Supervisor::Supervisor()
    : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      work_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      afresh_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void Supervisor::Start() {
    std::lock_guard<std::mutex> guard(lock_);
    // thread_ stays joinable until Stop moves it out, so a further Start only wakes Watch to
    // attach the new browser.
    if (thread_.joinable()) {
        Wake();
        return;
    }
    ResetEvent(stop_.get());
    ResetEvent(afresh_.get());
    crashes_.clear();
    reportedReady_ = false;
    thread_ = std::thread([this] { Run(); });
}

void Supervisor::Stop() {
    std::thread thread;
    std::shared_ptr<DevtoolsClient> client;
    {
        std::lock_guard<std::mutex> guard(lock_);
        SetEvent(stop_.get());
        // Moved out so that the join happens without the lock: the thread takes lock_ itself in
        // Publish, and joining while holding it could deadlock.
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

void Supervisor::ReportRendererCrash() { Wake(); }

void Supervisor::Run() {
    for (;;) {
        if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return;
        Outcome outcome = Outcome::Crashed;
        if (auto client = Connect()) {
            for (auto& browser : AllBrowsers()) browser->MarkForAttach();
            outcome = Watch(client);
            // Withdrawn before it is closed, so that Client() no longer hands it out.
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
            // A choice made while the browser still ran left the event set; without this reset it
            // would end the wait below at once.
            ResetEvent(afresh_.get());
            GiveUp();
            // Until the user chooses a wallpaper again, which starts afresh.
            HANDLE waits[] = {stop_.get(), afresh_.get()};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
            crashes_.clear();
            continue;
        }
        // A crash was just counted, so size() is at least 1: the wait is 1000 ms after one crash
        // in the window and 2000 ms after two. Waiting on stop_ lets Stop cut it short.
        DWORD backOff = kFirstBackOffMs << (crashes_.size() - 1);
        if (WaitForSingleObject(stop_.get(), backOff) == WAIT_OBJECT_0) return;
    }
}

std::shared_ptr<DevtoolsClient> Supervisor::Connect() {
    std::unique_ptr<Transport> transport = LaunchBrowser(NextLaunchOptions(), stop_.get());
    if (!transport) return nullptr;
    auto client = std::make_shared<DevtoolsClient>(std::move(transport), OnRuntimeEvent);
    Publish(client);  // from here on Stop() can end the waits below
    // Stop sets stop_ and reads client_ under one lock. Either it saw the client just published
    // and closes it, or it came earlier and this check finds the event set; otherwise the calls
    // below could hold up the join.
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
        // True although browsers may still be waiting: Watch then finds stop_ set and returns
        // Stopped, where false would be counted as a crash.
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
        // When several handles are signalled the lowest index is returned, so stop_ stands first:
        // Stop also closes the client, and what that signals must not pass for a crash. waits[3]
        // may be null and is then left out of the count.
        HANDLE waits[] = {stop_.get(), work_.get(), client->ReaderEnded(), client->BrowserExited()};
        DWORD count = waits[3] ? 4 : 3;
        // Without a page (a video wallpaper shows) there is no renderer to watch; a page
        // that opens wakes this thread first.
        DWORD woken = WaitForMultipleObjects(count, waits, FALSE, AnyPageOpen() ? kMemoryCheckMs : INFINITE);
        if (woken == WAIT_OBJECT_0) return Outcome::Stopped;
        // A renderer's crash is its page's: the page counts it (Browser::OnRendererCrashed).
        if (woken == WAIT_OBJECT_0 + 1) continue;
        if (woken == WAIT_TIMEOUT) {
            CheckRendererMemory(*client);
            continue;
        }
        if (woken == WAIT_FAILED) LV_LOG_LAST_ERROR("WaitForMultipleObjects");
        return Outcome::Crashed;
    }
}

bool Supervisor::AnyPageOpen() {
    for (auto& browser : AllBrowsers())
        if (!browser->targetId().empty()) return true;
    return false;
}

// The memory a script heap limit does not cover (array buffers, pictures) is bounded
// here: a page whose renderer holds too much is ended.
void Supervisor::CheckRendererMemory(DevtoolsClient& client) {
    bool ok = false;
    const Json info = client.Call("SystemInfo.getProcessInfo", Json::object(), "", kMemoryCheckMs, &ok);
    // Without an answer this round is skipped and no crash is counted; Watch learns of the
    // browser's end from its handles.
    if (!ok) return;
    const Json& processes = At(info, {"processInfo"});
    for (size_t i = 0; i < processes.size(); ++i) {
        const Json& process = ItemAt(processes, i);
        if (TextOf(At(process, {"type"})) != "renderer") continue;
        const uint64_t bytes = ProcessMemoryBytes(IntegerOf(At(process, {"id"})));
        // Unknown memory is reported as 0, so it never ends a page.
        if (bytes <= kRendererMemoryBound) continue;
        // Which page a renderer serves is not told; the program shows one page at a time.
        for (auto& browser : AllBrowsers()) browser->EndForMemory(bytes);
    }
}

void Supervisor::StartAfresh() { SetEvent(afresh_.get()); }

// Crashes older than the window are dropped before the new one is counted. With crashes at 0, 50
// and 110 s the third returns true; at 0, 50 and 121 s the first has gone, two remain and the
// browser is started again.
bool Supervisor::CountCrash(const char* why) {
    auto now = std::chrono::steady_clock::now();
    while (!crashes_.empty() && now - crashes_.front() > kCrashWindow) crashes_.pop_front();
    crashes_.push_back(now);
    LV_LOG_WARN("web wallpapers: %s (%u in two minutes)", why, static_cast<unsigned>(crashes_.size()));
    return static_cast<int>(crashes_.size()) >= kCrashesToGiveUp;
}

void Supervisor::GiveUp() {
    LV_LOG_ERROR("web wallpapers: the browser crashed %d times in two minutes; it is not started again and "
                 "web wallpapers stay black until one is chosen again",
                 kCrashesToGiveUp);
    for (auto& browser : AllBrowsers()) browser->ShowBlack();
}

}  // namespace lvb
