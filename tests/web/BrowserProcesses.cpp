/*
 * Finds browser processes by walking the numbered folders of /proc through Wine's Z: drive and
 * matching each command line, ends a process with the Unix kill program, and stretches files to a
 * size without writing data. It also samples this process's memory: the constructor finds the
 * process's own /proc folder, then starts a thread that raises three peaks until Stop() signals
 * the event the thread waits on.
 */
#include "BrowserProcesses.h"

#include <psapi.h>

#include <algorithm>
#include <cstdlib>

#include "TestSupport.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace lvtest {

namespace {

// strtoull skips the blanks after the key and stops at the unit, so "RssAnon:    512 kB" gives
// 512. A missing key, as in an empty status text, gives 0.
unsigned long long StatusKilobytes(const std::string& status, const char* key) {
    size_t at = status.find(key);
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + std::string(key).size(), nullptr, 10);
}

// The /proc folder of this process. Wine opens files in its server, so /proc/self
// would be the server's: the process is found by its program's name instead.
std::string OwnProcFolder() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string name = module;
    name = name.substr(name.find_last_of('\\') + 1);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    std::string found;
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        if (data.cFileName[0] < '0' || data.cFileName[0] > '9') continue;
        std::string folder = std::string("Z:\\proc\\") + data.cFileName;
        std::string cmdline = ReadProcFile(folder + "\\cmdline");
        // The command line holds zero bytes between its arguments; std::string's find searches
        // past them. The first match ends the loop.
        if (cmdline.find(name) != std::string::npos && cmdline.find("wine") == std::string::npos) found = folder;
    } while (found.empty() && FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

}  // namespace

std::string UnixPathOf(const std::string& windowsPath) { return lv::WineUnixPath(lv::AnsiToWide(windowsPath)); }

std::vector<BrowserProcess> BrowsersUnder(const std::string& unixFolder) {
    std::vector<BrowserProcess> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        if (data.cFileName[0] < '0' || data.cFileName[0] > '9') continue;
        std::string cmdline = ReadProcFile(std::string("Z:\\proc\\") + data.cFileName + "\\cmdline");
        for (char& c : cmdline)
            if (c == '\0') c = ' ';
        // The slash after the folder keeps neighbours out: /run/UserData matches a profile in
        // /run/UserData/a but not one in /run/UserData2/a.
        if (cmdline.find("--user-data-dir=" + unixFolder + "/") != std::string::npos)
            found.push_back(BrowserProcess{std::atoi(data.cFileName), cmdline});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

int MainBrowserUnder(const std::string& unixFolder) {
    for (const BrowserProcess& process : BrowsersUnder(unixFolder))
        if (process.IsMain()) return process.pid;
    return 0;
}

void KillUnixProcess(int pid) {
    // The outcome isn't reported, so a caller that depends on the process being gone must check
    // for itself.
    Process kill = StartProcess("Z:\\bin\\kill -9 " + std::to_string(pid));
    kill.Wait(5000);
}

bool MakeSparseFile(const std::string& path, unsigned long long size) {
    // CREATE_ALWAYS empties a file that already exists, so old content doesn't stay at its front.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

// The event is manual-reset: once set it stays set, so a Stop() that comes during a sample still
// ends the loop at its next wait.
MemorySampler::MemorySampler() : wake_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), procFolder_(OwnProcFolder()) {
    thread_ = std::thread([this] {
        // Samples before the first wait, so even a sampler stopped at once has measured one time.
        do Sample();
        while (WaitForSingleObject(wake_, 100) == WAIT_TIMEOUT);
    });
}

MemorySampler::~MemorySampler() {
    Stop();
    CloseHandle(wake_);
}

void MemorySampler::Stop() {
    SetEvent(wake_);
    // The joinable check lets Stop() be called by hand and again by the destructor.
    if (thread_.joinable()) thread_.join();
}

void MemorySampler::Sample() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        unsigned long long bytes = std::max<unsigned long long>(counters.PrivateUsage, CommittedPrivateBytes());
        // Comparing and storing are two steps, which is enough because the sampling thread alone
        // writes the peaks.
        if (bytes > peakPrivate_) peakPrivate_ = bytes;
        if (counters.WorkingSetSize > peakWorkingSet_) peakWorkingSet_ = counters.WorkingSetSize;
    }
    unsigned long long anonymous = StatusKilobytes(ReadProcFile(procFolder_ + "\\status"), "RssAnon:") * 1024;
    if (anonymous > peakAnonymous_) peakAnonymous_ = anonymous;
}

}  // namespace lvtest
