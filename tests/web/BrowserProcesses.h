#pragma once
// What tests of the real browser need from outside the bridge: the Chromium processes
// a run started (read from /proc under Wine), killing one of them, sparse files, and the
// memory this process uses while a page works.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace lvtest {

std::string UnixPathOf(const std::string& windowsPath);

struct BrowserProcess {
    int pid = 0;
    std::string commandLine;  // arguments separated by spaces
    bool IsRenderer() const { return commandLine.find("--type=renderer") != std::string::npos; }
    bool IsMain() const { return commandLine.find("--type=") == std::string::npos; }
};

// Chromium processes whose profile lies under the given Unix folder.
std::vector<BrowserProcess> BrowsersUnder(const std::string& unixFolder);
// The main browser process under the folder, or 0.
int MainBrowserUnder(const std::string& unixFolder);
// Sends SIGKILL to a Unix process.
void KillUnixProcess(int pid);

// A file of the given size that holds (almost) nothing on disk.
bool MakeSparseFile(const std::string& path, unsigned long long size);

// Samples this process's memory every 100 ms on a thread of its own until stopped.
class MemorySampler {
public:
    MemorySampler();
    ~MemorySampler();  // Stop()
    void Stop();
    // Peaks in MB: private bytes (committed memory of the process's own; counted from
    // its address space, as Wine's counters report none), the
    // resident anonymous memory of the Unix process (what the process itself allocated)
    // and the working set.
    double PeakPrivateMb() const { return peakPrivate_ / 1048576.0; }
    double PeakAnonymousMb() const { return peakAnonymous_ / 1048576.0; }
    double PeakWorkingSetMb() const { return peakWorkingSet_ / 1048576.0; }

private:
    void Sample();
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned long long> peakPrivate_{0}, peakAnonymous_{0}, peakWorkingSet_{0};
    HANDLE wake_;
    std::string procFolder_;
    std::thread thread_;
};

}  // namespace lvtest
