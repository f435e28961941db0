#include "Devtools.h"

#include <cstdio>
#include <string_view>

#include "base/Log.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace lvb {

HandleTransport::~HandleTransport() {
    // Closing the command end makes the browser exit by itself.
    CloseHandle(commands_);
    CloseHandle(events_);
}

namespace {
bool WriteAll(HANDLE handle, const char* data, size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}
}  // namespace

bool HandleTransport::Send(const std::string& message) {
    // The message and its terminator go out separately: a large body is not copied again.
    std::lock_guard<std::mutex> guard(sendLock_);
    return WriteAll(commands_, message.data(), message.size()) && WriteAll(commands_, "", 1);
}

bool HandleTransport::Receive(std::string& message) {
    for (;;) {
        size_t end = pending_.find('\0');
        if (end != std::string::npos) {
            message.assign(pending_, 0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        char chunk[65536];
        DWORD read = 0;
        if (!ReadFile(events_, chunk, sizeof chunk, &read, nullptr) || read == 0) return false;
        pending_.append(chunk, read);
    }
}

namespace {

void CreateFolderTree(const std::wstring& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

std::string CommonSwitches(const LaunchOptions& options) {
    char size[64];
    std::snprintf(size, sizeof size, " --window-size=%d,%d", options.width, options.height);
    return std::string(" --headless=new --remote-debugging-pipe --hide-scrollbars --mute-audio"
                       " --no-first-run --no-default-browser-check --disable-background-networking"
                       " --disable-component-update --disable-sync --disable-quic --disable-extensions"
                       " --disable-default-apps --disable-breakpad") +
           size + options.extraSwitches;
}

// Under Wine the browser is a native program: sh makes two FIFOs and a ready marker,
// then runs it on them and removes the run's folder when it exits. It exits when the
// command FIFO closes, which happens when this process ends, however it ends.
std::unique_ptr<Transport> LaunchUnderWine(const LaunchOptions& options) {
    wchar_t runName[64];
    swprintf(runName, 64, L"\\run-%lu-%lu", GetCurrentProcessId(), GetTickCount());
    std::wstring runFolder = options.userDataFolder + runName;
    CreateFolderTree(runFolder);
    std::string unixRun = lv::WineUnixPath(runFolder);
    if (unixRun.empty()) return nullptr;

    std::string script =
        "d=" + lv::PosixShellWord(unixRun) + "; b=/usr/lib/chromium/chromium;"
        " for c in /usr/lib/chromium/chromium /usr/bin/chromium-browser /usr/bin/google-chrome /opt/google/chrome/chrome;"
        " do if [ -x \"$c\" ]; then b=$c; break; fi; done;"
        " ns=; if [ \"$(id -u)\" = 0 ]; then ns=--no-sandbox; fi;"
        " rm -f \"$d/in\" \"$d/out\" \"$d/ready\"; mkfifo \"$d/in\" \"$d/out\" && touch \"$d/ready\" &&"
        " \"$b\" $ns" + CommonSwitches(options) + " --user-data-dir=\"$d/profile\" about:blank"
        " 3<\"$d/in\" 4>\"$d/out\" >/dev/null 2>&1; rm -rf \"$d\"";
    std::wstring command = L"Z:\\bin\\sh -c \"";
    std::wstring wideScript = lv::Utf8ToWide(script);
    for (wchar_t c : wideScript) {
        if (c == L'"' || c == L'\\') command += L'\\';
        command += c;
    }
    command += L"\"";

    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return nullptr;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);

    // The marker file, not the FIFOs: GetFileAttributes does not see FIFOs.
    std::wstring ready = runFolder + L"\\ready";
    for (int i = 0; i < 1000 && GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    if (GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;

    // Read/write on the command FIFO never blocks; the event FIFO opens once the
    // browser has it open for writing.
    HANDLE commands = CreateFileW((runFolder + L"\\in").c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (commands == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE events = CreateFileW((runFolder + L"\\out").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (events == INVALID_HANDLE_VALUE) {
        CloseHandle(commands);
        return nullptr;
    }
    return std::make_unique<HandleTransport>(commands, events);
}

std::wstring InstalledBrowser() {
    const wchar_t* names[] = {L"msedge.exe", L"chrome.exe"};
    for (const wchar_t* name : names) {
        std::wstring key = std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + name;
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            wchar_t path[MAX_PATH] = {};
            DWORD size = sizeof path;
            if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS &&
                GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
                return path;
        }
    }
    return {};
}

// On Windows: an installed Edge or Chrome over two inherited anonymous pipes, in a job
// that ends it with this process.
std::unique_ptr<Transport> LaunchOnWindows(const LaunchOptions& options) {
    std::wstring browser = InstalledBrowser();
    if (browser.empty()) return nullptr;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childRead, toChild, fromChild, childWrite;
    if (!CreatePipe(&childRead, &toChild, &inherit, 0)) return nullptr;
    if (!CreatePipe(&fromChild, &childWrite, &inherit, 0)) return nullptr;
    SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);

    wchar_t runName[64];
    swprintf(runName, 64, L"\\run-%lu-%lu", GetCurrentProcessId(), GetTickCount());
    std::wstring profile = options.userDataFolder + runName;
    CreateFolderTree(profile);
    wchar_t pipes[64];
    swprintf(pipes, 64, L" --remote-debugging-io-pipes=%lu,%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(childRead)),
             static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(childWrite)));
    std::wstring command = L"\"" + browser + L"\"" + lv::Utf8ToWide(CommonSwitches(options)) + pipes +
                           L" \"--user-data-dir=" + profile + L"\" about:blank";

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                                  nullptr, nullptr, &si, &pi);
    CloseHandle(childRead);
    CloseHandle(childWrite);
    if (!started) {
        CloseHandle(toChild);
        CloseHandle(fromChild);
        CloseHandle(job);
        return nullptr;
    }
    AssignProcessToJobObject(job, pi.hProcess);  // the job handle stays open until exit
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return std::make_unique<HandleTransport>(toChild, fromChild);
}

}  // namespace

std::unique_ptr<Transport> LaunchBrowser(const LaunchOptions& options) {
    if (lv::RunningUnderWine()) return LaunchUnderWine(options);
    return LaunchOnWindows(options);
}

DevtoolsClient::DevtoolsClient(std::unique_ptr<Transport> transport, EventHandler onEvent)
    : transport_(std::move(transport)), onEvent_(std::move(onEvent)) {
    reader_ = std::thread([this] { ReadLoop(); });
}

DevtoolsClient::~DevtoolsClient() {
    transport_.reset();  // ends the browser, which ends the reader
    if (reader_.joinable()) reader_.detach();
}

void DevtoolsClient::Send(const std::string& method, Json params, const std::string& sessionId, ReplyHandler onReply) {
    int id;
    {
        std::lock_guard<std::mutex> guard(lock_);
        id = nextId_++;
        if (onReply) replies_[id] = std::move(onReply);
    }
    Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    if (!connected_ || !transport_->Send(DumpJson(message))) FailReply(id);
}

void DevtoolsClient::FailReply(int id) {
    ReplyHandler failed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = replies_.find(id);
        if (it == replies_.end()) return;
        failed = std::move(it->second);
        replies_.erase(it);
    }
    failed(Json(), false);
}

Json DevtoolsClient::Call(const std::string& method, Json params, const std::string& sessionId, DWORD timeoutMs,
                          bool* ok) {
    if (ok) *ok = false;
    if (OnReaderThread() || !connected_) return Json();
    struct Waiter {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        Json result;
    };
    auto waiter = std::make_shared<Waiter>();
    Send(method, std::move(params), sessionId, [waiter](const Json& result, bool success) {
        std::lock_guard<std::mutex> guard(waiter->lock);
        waiter->result = result;
        waiter->ok = success;
        waiter->finished = true;
        waiter->done.notify_all();
    });
    std::unique_lock<std::mutex> guard(waiter->lock);
    if (!waiter->done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return waiter->finished; }))
        return Json();
    if (ok) *ok = waiter->ok;
    return waiter->result;
}

// The number after a leading {"id": of a message the parser refused, or -1.
static int IdOfBrokenReply(const std::string& message) {
    const char prefix[] = "{\"id\":";
    if (message.compare(0, sizeof prefix - 1, prefix) != 0) return -1;
    int id = 0;
    size_t i = sizeof prefix - 1;
    for (; i < message.size() && i < 20 && message[i] >= '0' && message[i] <= '9'; ++i) id = id * 10 + (message[i] - '0');
    return i > sizeof prefix - 1 ? id : -1;
}

void DevtoolsClient::Dispatch(const std::string& message) {
    Json json = ParseJson(message);
    if (json.is_discarded() || !json.is_object()) {
        // A reply we cannot read still ends its wait.
        LV_LOG_WARN("DevTools: unreadable message of %u bytes", static_cast<unsigned>(message.size()));
        if (int id = IdOfBrokenReply(message); id >= 0) FailReply(id);
        return;
    }
    const Json& id = At(json, {"id"});
    if (id.is_number()) {
        ReplyHandler handler;
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = replies_.find(IntegerOf(id));
            if (it != replies_.end()) {
                handler = std::move(it->second);
                replies_.erase(it);
            }
        }
        if (handler) handler(At(json, {"result"}), At(json, {"error"}).is_null());
    } else if (onEvent_) {
        onEvent_(TextOf(At(json, {"method"})), At(json, {"params"}), TextOf(At(json, {"sessionId"})));
    }
}

void DevtoolsClient::ReadLoop() {
    readerThreadId_ = GetCurrentThreadId();
    std::string message;
    while (transport_ && transport_->Receive(message)) Dispatch(message);
    connected_ = false;
    std::map<int, ReplyHandler> orphans;
    {
        std::lock_guard<std::mutex> guard(lock_);
        orphans.swap(replies_);
    }
    for (auto& [unused, handler] : orphans) handler(Json(), false);
}

}  // namespace lvb
