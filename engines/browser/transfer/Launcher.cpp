#include "Launcher.h"

#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace lvb {

namespace {

// Written by us into the event pipe to wake the reader: raw control bytes never occur
// in the browser's JSON.
constexpr char kWakeByte = '\x01';

bool WriteAll(HANDLE handle, const char* data, size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// The browser's two pipe ends, a handle that writes into the event pipe (to wake the
// reader), the process whose end means the browser's end, and whatever else must stay
// open while it runs (the job on Windows, the watchdog's pipe under Wine).
class PipeTransport : public Transport {
public:
    PipeTransport(lv::UniqueHandle commands, lv::UniqueHandle events, lv::UniqueHandle wake, lv::UniqueHandle process,
                  lv::UniqueHandle keepAlive)
        : commands_(std::move(commands)),
          events_(std::move(events)),
          wake_(std::move(wake)),
          process_(std::move(process)),
          keepAlive_(std::move(keepAlive)) {}

    // Closing the command pipe (and the watchdog's) ends the browser.
    ~PipeTransport() override = default;

    bool Send(const std::string& message) override {
        // The message and its terminator go out separately: a large body is not copied again.
        std::lock_guard<std::mutex> guard(sendLock_);
        return WriteAll(commands_.get(), message.data(), message.size()) && WriteAll(commands_.get(), "", 1);
    }

    bool Receive(std::string& message) override {
        for (;;) {
            size_t end = pending_.find('\0', scanned_);
            if (end != std::string::npos) {
                if (skipping_) message = skippedHead_;
                else message.assign(pending_, 0, end);
                skipping_ = false;
                pending_.erase(0, end + 1);
                scanned_ = 0;
                return true;
            }
            scanned_ = pending_.size();
            if (pending_.size() > kMaxMessageBytes) {
                // Too long to hold: drop it, keeping its start so a reply can still fail.
                if (!skipping_) skippedHead_ = pending_.substr(0, 32);
                skipping_ = true;
                pending_.clear();
                scanned_ = 0;
            }
            char chunk[65536];
            DWORD read = 0;
            if (!ReadFile(events_.get(), chunk, sizeof chunk, &read, nullptr) || read == 0) return false;
            if (std::memchr(chunk, kWakeByte, read)) return false;
            pending_.append(chunk, read);
        }
    }

    void Wake() override {
        DWORD written = 0;
        WriteFile(wake_.get(), &kWakeByte, 1, &written, nullptr);
    }

    HANDLE ExitEvent() const override { return process_.get(); }

private:
    lv::UniqueHandle commands_, events_, wake_, process_, keepAlive_;
    std::mutex sendLock_;
    std::string pending_;
    size_t scanned_ = 0;
    bool skipping_ = false;
    std::string skippedHead_;
};

void CreateFolderTree(const std::wstring& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

std::wstring FreshRunFolder(const std::wstring& parent) {
    static std::atomic<unsigned> runs{0};
    wchar_t name[64];
    swprintf(name, 64, L"\\run-%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), ++runs);
    std::wstring folder = parent + name;
    CreateFolderTree(folder);
    return folder;
}

std::string CommonSwitches(const LaunchOptions& options) {
    char size[64];
    std::snprintf(size, sizeof size, " --window-size=%d,%d", options.width, options.height);
    // A page's script heap is bounded, so a page that eats memory ends its renderer
    // (and is restarted) instead of the machine's memory.
    return std::string(" --headless=new --remote-debugging-pipe --hide-scrollbars --mute-audio"
                       " --no-first-run --no-default-browser-check --disable-background-networking"
                       " --disable-component-update --disable-sync --disable-quic --disable-extensions"
                       " --disable-default-apps --disable-breakpad --js-flags=--max-old-space-size=512") +
           size + options.extraSwitches +
           // Pages are answered from their folders only; should a request get past that,
           // no name or address leads anywhere. Quoted the same for sh and for Windows.
           " \"--host-resolver-rules=MAP * ~NOTFOUND\""
           // WebRTC's connectivity checks are not requests the page makes: no UDP at all.
           " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
           " --webrtc-ip-handling-policy=disable_non_proxied_udp";
}

// One argument of a command line as CommandLineToArgvW reads it back: backslashes are
// literal unless a quote follows them.
std::wstring QuotedArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
        } else {
            if (c == L'"') quoted.append(backslashes + 1, L'\\');
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L"\"";
}

// Runs a POSIX shell script as a process of its own. Under Wine a Unix program comes
// with no process handle, so nothing waits for it.
bool StartShell(const std::string& script) {
    std::wstring command = L"Z:\\bin\\sh -c " + QuotedArgument(lv::Utf8ToWide(script));
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        LV_LOG_LAST_ERROR("CreateProcess of the browser's shell");
        return false;
    }
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
}

// Waits until a file appears in a folder (GetFileAttributes does not see FIFOs, so the
// shell makes a marker file), for at most a few seconds or until stop (if given).
bool WaitForFile(const std::wstring& folder, const std::wstring& name, HANDLE stop) {
    lv::UniqueFileHandle changes(FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
    if (!changes) LV_LOG_LAST_ERROR("FindFirstChangeNotification");
    const std::wstring path = folder + L"\\" + name;
    const DWORD deadline = GetTickCount() + 10000;
    while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD now = GetTickCount();
        if (static_cast<LONG>(deadline - now) <= 0) return false;
        HANDLE waits[2];
        DWORD count = 0;
        if (stop) waits[count++] = stop;
        if (changes) waits[count++] = changes.get();
        // Without change notifications, look again now and then.
        DWORD timeout = changes ? deadline - now : 50;
        if (count == 0) return false;
        DWORD woken = WaitForMultipleObjects(count, waits, FALSE, timeout);
        if (woken == WAIT_FAILED || (stop && woken == WAIT_OBJECT_0)) return false;
        if (changes) FindNextChangeNotification(changes.get());
    }
    return true;
}

lv::UniqueHandle OpenFifo(const std::wstring& path) {
    // Opened for reading and writing, a FIFO never blocks in the open.
    lv::UniqueFileHandle fifo(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (!fifo) LV_LOG_LAST_ERROR("CreateFile of the browser's pipe");
    return lv::UniqueHandle(fifo.release());
}

// Under Wine the browser is a native program, started by a shell in a fresh run
// folder with three FIFOs: "in" (commands), "out" (events) and "alive", which only this
// process writes. The shell opens them as soon as this process has (giving up after ten
// seconds if it never does), starts the browser on the first two in a process group of
// its own, and beside it a watchdog that kills that group once "alive" has no writer
// left. The browser's temporary files go to a folder of ours (TMPDIR; a short path, as
// it holds the browser's sockets), not loose into the system's. When the browser has
// ended, the shell writes the wake byte into "out" and removes the run and temporary
// folders. So the browser ends with this process however it ends (the command pipe
// closes and the watchdog fires), leaves nothing behind, and this process learns at
// once when the browser has ended.
std::unique_ptr<Transport> LaunchUnderWine(const LaunchOptions& options, HANDLE stop) {
    std::wstring runFolder = FreshRunFolder(options.userDataFolder);
    std::string unixRun = lv::WineUnixPath(runFolder);
    if (unixRun.empty()) {
        LV_LOG_ERROR("no Unix path for the run folder");
        return nullptr;
    }
    std::string find = options.browserProgram.empty()
                           ? " b=/usr/lib/chromium/chromium;"
                             " for c in /usr/lib/chromium/chromium /usr/bin/chromium-browser /usr/bin/google-chrome"
                             " /opt/google/chrome/chrome; do if [ -x \"$c\" ]; then b=$c; break; fi; done;"
                           : " b=" + lv::PosixShellWord(options.browserProgram) + ";";
    std::string script =
        "exec 2>/dev/null; d=" + lv::PosixShellWord(unixRun) + ";" + find +
        " ns=; if [ \"$(id -u)\" = 0 ]; then ns=--no-sandbox; fi;"
        " mkfifo \"$d/in\" \"$d/out\" \"$d/alive\" && touch \"$d/ready\" || exit 1;"
        " ( trap 'kill $s; exit 0' TERM; sleep 10 & s=$!; wait $s; rm -rf \"$d\"; kill -9 $$ ) & t=$!;"
        " exec 5<\"$d/alive\" 3<\"$d/in\" 4>\"$d/out\"; kill $t;"
        " tm=$(mktemp -d \"${TMPDIR:-/tmp}/lumivane.XXXXXX\") || tm=$d;"
        " TMPDIR=\"$tm\" setsid \"$b\" $ns" + CommonSwitches(options) + " --user-data-dir=\"$d/profile\" about:blank"
        " 5<&- >/dev/null & c=$!; exec 3<&- 4>&-;"
        " ( cat <&5 >/dev/null & k=$!; trap 'kill $k; exit 0' TERM; wait $k; kill -9 -$c ) & w=$!; exec 5<&-;"
        " wait $c; kill $w; awk 'BEGIN { printf \"%c\", 1 }' 1<>\"$d/out\"; rm -rf \"$d\" \"$tm\"";
    if (!StartShell(script)) return nullptr;
    if (!WaitForFile(runFolder, L"ready", stop)) {
        if (WaitForSingleObject(stop, 0) != WAIT_OBJECT_0)
            LV_LOG_ERROR("the browser's pipes were not made in %s", unixRun.c_str());
        return nullptr;
    }
    // The shell's opens wait for these; it writes the wake byte without waiting (a
    // read-write open of a FIFO never blocks).
    lv::UniqueHandle events = OpenFifo(runFolder + L"\\out");
    lv::UniqueHandle commands = OpenFifo(runFolder + L"\\in");
    lv::UniqueHandle alive = OpenFifo(runFolder + L"\\alive");
    if (!commands || !events || !alive) return nullptr;
    HANDLE wake = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), events.get(), GetCurrentProcess(), &wake, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        LV_LOG_LAST_ERROR("DuplicateHandle of the event pipe");
        return nullptr;
    }
    return std::make_unique<PipeTransport>(std::move(commands), std::move(events), lv::UniqueHandle(wake),
                                           lv::UniqueHandle(), std::move(alive));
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
// that ends it (and every process it starts) when this process ends.
std::unique_ptr<Transport> LaunchOnWindows(const LaunchOptions& options) {
    std::wstring browser = options.browserProgram.empty() ? InstalledBrowser() : lv::Utf8ToWide(options.browserProgram);
    if (browser.empty()) {
        LV_LOG_ERROR("no installed Edge or Chrome was found");
        return nullptr;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childRead = nullptr, toChild = nullptr, fromChild = nullptr, childWrite = nullptr;
    if (!CreatePipe(&childRead, &toChild, &inherit, 0)) {
        LV_LOG_LAST_ERROR("CreatePipe");
        return nullptr;
    }
    lv::UniqueHandle childReadHandle(childRead), commands(toChild);
    if (!CreatePipe(&fromChild, &childWrite, &inherit, 0)) {
        LV_LOG_LAST_ERROR("CreatePipe");
        return nullptr;
    }
    lv::UniqueHandle events(fromChild), childWriteHandle(childWrite);
    SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
    HANDLE wake = nullptr;
    DuplicateHandle(GetCurrentProcess(), childWrite, GetCurrentProcess(), &wake, 0, FALSE, DUPLICATE_SAME_ACCESS);
    lv::UniqueHandle wakeHandle(wake);

    std::wstring profile = FreshRunFolder(options.userDataFolder);
    wchar_t pipes[64];
    swprintf(pipes, 64, L" --remote-debugging-io-pipes=%lu,%lu",
             static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(childRead)),
             static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(childWrite)));
    std::wstring command = L"\"" + browser + L"\"" + lv::Utf8ToWide(CommonSwitches(options)) + pipes +
                           L" \"--user-data-dir=" + profile + L"\" about:blank";

    lv::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        LV_LOG_LAST_ERROR("the browser's job object");

    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi)) {
        LV_LOG_LAST_ERROR("CreateProcess of the browser");
        return nullptr;
    }
    lv::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    if (job && !AssignProcessToJobObject(job.get(), pi.hProcess)) LV_LOG_LAST_ERROR("AssignProcessToJobObject");
    ResumeThread(pi.hThread);
    return std::make_unique<PipeTransport>(std::move(commands), std::move(events), std::move(wakeHandle),
                                           std::move(process), std::move(job));
}

}  // namespace

std::unique_ptr<Transport> LaunchBrowser(const LaunchOptions& options, HANDLE stop) {
    if (lv::RunningUnderWine()) return LaunchUnderWine(options, stop);
    return LaunchOnWindows(options);
}

}  // namespace lvb
