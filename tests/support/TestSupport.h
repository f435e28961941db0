#pragma once
// Shared fixtures for tests that run under Wine: temp run directories, processes,
// window search and screen pixels.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lvtest {

// Z:\... form of a Unix path (Wine maps Z: to /).
std::string UnixToWindowsPath(const std::string& unixPath);
// build/dist, build/ and the source tree, as Windows paths (from ctest's environment).
std::string DistDirectory();
std::string BuildDirectory();
std::string SourceDirectory();

bool WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
// A file that reports no size, such as those of /proc (Z:\proc\... under Wine): read in pieces.
std::string ReadProcFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDirectories(const std::string& path);
void RemoveTree(const std::string& path);
// Copies a folder with everything in it, overwriting what is there.
void CopyTree(const std::string& from, const std::string& to);

// A fresh folder under %TEMP%, removed with everything in it at the end.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// The program's log written to a file of its own while this lives (this process's
// modules that share the test's copy of the logger; an engine DLL keeps its own).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string Text() const;
    bool Contains(const std::string& piece) const { return Text().find(piece) != std::string::npos; }

private:
    TempDirectory folder_;
    std::wstring previous_;
};

// A temp run directory holding a copy of the staged program and its video engine (or the
// files from build/dist given, relative paths); the engine comes with the FFmpeg DLLs.
class RunDirectoryFixture : public TempDirectory {
public:
    explicit RunDirectoryFixture(const std::vector<std::string>& fromDist = {"Lumivane.exe", "APlayerCaller.dll"});
    std::string programPath() const { return *this / "Lumivane.exe"; }
};

struct Process {
    HANDLE handle = nullptr;
    DWORD id = 0;
    ~Process();
    Process() = default;
    Process(Process&& o) noexcept;
    Process& operator=(Process&&) = delete;
    // Exit code, or STILL_ACTIVE when it did not end within timeoutMs.
    DWORD Wait(DWORD timeoutMs) const;
    void Kill() const;
};

Process StartProcess(const std::string& commandLine, const std::string& directory = "");

// Polls until the predicate holds, pumping this thread's messages; false on timeout.
bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs, DWORD stepMs = 20);
void PumpMessages(DWORD forMs = 0);

// Top-level windows of a process.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// The first visible top-level window of a process that matches.
HWND FindVisibleWindowOf(DWORD processId, const std::function<bool(HWND)>& match);
std::string WindowText(HWND window);
std::string WindowClass(HWND window);
// A descendant whose toolkit control name or window text matches.
HWND FindControl(HWND root, const std::string& name);

// Screen pixels as the X server shows them (COLORREF), and whole-screen PNGs saved to
// build/shots/<name>.png for people to look at.
COLORREF ScreenPixel(int x, int y);
bool SaveScreenshot(const std::string& name);
// The screen's pixels in an area, copied at one moment, row by row, each 0x00RRGGBB.
std::vector<DWORD> ScreenPixels(const RECT& area);
// The largest difference of the three channels of two 0x00RRGGBB pixels.
int ChannelDifference(DWORD a, DWORD b);
// True when each channel differs by at most tolerance.
bool ColourNear(COLORREF a, COLORREF b, int tolerance = 12);

// Private bytes as Windows counts them: committed memory of the process's own (heaps,
// stacks, VirtualAlloc, DIB sections), not mapped files. Wine's counters report none, so
// the address space is walked.
unsigned long long CommittedPrivateBytes();

// One open handle of the system's handle list. Wine answers GetProcessHandleCount for
// another process with 0, and for none with the kinds: the list has them all, with their
// object types.
struct SystemHandle {
    USHORT processId, creator;
    UCHAR type, flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
};
std::vector<SystemHandle> SystemHandles();
// Names for the type numbers ("event", "semaphore", "thread", "key", ...), read off
// handles of each kind made for the moment.
std::map<int, std::string> HandleTypeNames();

}  // namespace lvtest
