/*
 * Gives tests real things to act on and ways to see the result: throwaway folders, child
 * processes, windows, screen pixels, memory and handle counts. Folder roots come from environment
 * variables in Unix form and are turned into Windows paths before use. RunDirectoryFixture copies
 * files from the dist folder into a temp folder, StartProcess returns the owner of the new process
 * handle, and the process id then leads to its windows, their controls and their pixels. Waiting
 * goes through WaitUntil, which keeps this thread's own windows answering. Failed file, process
 * and window lookups come back as empty, false or null, so callers check the result.
 */
#include "TestSupport.h"

#include <algorithm>

#include <shellapi.h>

#include "base/FileBytes.h"
#include "base/Log.h"
#include "base/Text.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace lvtest {

// "/home/a/" becomes "Z:\home\a". Trailing backslashes are dropped only while more than three
// characters remain, so "/" stays "Z:\"; "Z:" alone would mean the current folder of that drive.
std::string UnixToWindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) if (c == '/') c = '\\';
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

// An unset variable gives an empty string, not a path.
static std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? UnixToWindowsPath(value) : std::string();
}

std::string DistDirectory() { return FromEnvironment("LUMIVANE_DIST"); }
std::string BuildDirectory() { return FromEnvironment("LUMIVANE_BUILD"); }
std::string SourceDirectory() { return FromEnvironment("LUMIVANE_SOURCE"); }

// An existing file is replaced, and nobody else can open it while it is being written. True means
// that every byte was written.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // An empty string skips the write; written stays 0, equals the size, and the empty file counts
    // as a success.
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// When no content can be had the result is empty, just as for an empty file; FileExists tells the
// two apart.
std::string ReadFileBytes(const std::string& path) { return lv::ReadFilePrefix(path, SIZE_MAX).value_or(""); }

std::string ReadProcFile(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) text.append(chunk, read);
    CloseHandle(file);
    return text;
}

// Also true for a folder, since only the attributes are asked for.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates each parent in turn, starting after the drive's "C:\". For "C:\a\b" it makes "C:\a" at i
// = 4 and "C:\a\b" at i = 6. Folders that already exist make the call fail, which is ignored, so a
// caller learns nothing of other failures either.
void MakeDirectories(const std::string& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
}

// Works from the bottom up, because Windows removes a folder only once it is empty.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            // Without this the recursion would enter the folder itself and its parent. The
            // continue still runs the loop condition, so the search moves on.
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            // A read-only file cannot be deleted, so the attribute is cleared first. The folder
            // test below uses the attributes from the search, which this call does not alter.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
            else DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        // The search is closed before the folder is removed, as an open search handle can hold the
        // folder in place.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

void CopyTree(const std::string& from, const std::string& to) {
    // The target is made before the source is listed, so it exists even when the source is missing
    // or empty.
    MakeDirectories(to);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((from + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CopyTree(from + "\\" + name, to + "\\" + name);
        else CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// The old path is saved in the initialiser, before the body redirects the log. folder_ is declared
// before previous_, so the folder is already there.
LogCapture::LogCapture() : previous_(lv::log::FilePath()) {
    lv::log::SetFilePathForTesting(lv::AnsiToWide(folder_ / "Lumivane.log"));
}
// Runs before the members are destroyed, so the log points back to its old file by the time
// folder_ is deleted. Nested captures unwind in reverse order.
LogCapture::~LogCapture() { lv::log::SetFilePathForTesting(previous_); }
std::string LogCapture::Text() const { return ReadFileBytes(folder_ / "Lumivane.log"); }

TempDirectory::TempDirectory() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static LONG counter = 0;
    char name[64];
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders made within the same tick, also from several threads.
    wsprintfA(name, "lv-%lu-%lu-%ld", GetCurrentProcessId(), GetTickCount(), InterlockedIncrement(&counter));
    path_ = std::string(temp) + name;
    MakeDirectories(path_);
}

TempDirectory::~TempDirectory() { RemoveTree(path_); }

// The video engine loads the FFmpeg libraries from its own folder.
static std::vector<std::string> WithEngineLibraries(std::vector<std::string> files) {
    // The list passes through unchanged unless it names the engine DLL in exactly this spelling.
    if (std::find(files.begin(), files.end(), "APlayerCaller.dll") == files.end()) return files;
    // The wildcards stand for the version number in each DLL name, so a library update needs no
    // change here.
    for (const char* pattern : {"avcodec-*.dll", "avformat-*.dll", "avutil-*.dll", "swscale-*.dll", "swresample-*.dll"}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((DistDirectory() + "\\" + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        // cFileName has no folder part, which makes it relative to the dist folder like the other
        // entries.
        do files.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return files;
}

RunDirectoryFixture::RunDirectoryFixture(const std::vector<std::string>& fromDist) {
    for (const std::string& relative : WithEngineLibraries(fromDist)) {
        std::string target = *this / relative;
        size_t slash = target.find_last_of('\\');
        // An entry such as "tools\a.exe" needs its subfolder before the copy, since CopyFileA
        // creates none.
        MakeDirectories(target.substr(0, slash));
        CopyFileA((DistDirectory() + "\\" + relative).c_str(), target.c_str(), FALSE);
    }
}

// Closes the handle only; the process itself runs on unless Kill was called.
Process::~Process() {
    if (handle) CloseHandle(handle);
}

Process::Process(Process&& o) noexcept : handle(o.handle), id(o.id) {
    // The source gives up the handle, otherwise both destructors would close it.
    o.handle = nullptr;
    o.id = 0;
}

// STILL_ACTIVE also comes back, at once, when there is no handle, so check the handle first to
// tell a failed start from a slow process. A timeout of 0 just polls.
DWORD Process::Wait(DWORD timeoutMs) const {
    if (!handle) return STILL_ACTIVE;
    WaitForSingleObject(handle, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(handle, &code);
    return code;
}

void Process::Kill() const {
    // A process that has already ended is left alone and keeps its own exit code.
    if (handle && Wait(0) == STILL_ACTIVE) {
        TerminateProcess(handle, 9);
        // TerminateProcess returns before the process is gone. Waiting lets it release its files,
        // so that its run directory can be deleted afterwards.
        WaitForSingleObject(handle, 5000);
    }
}

Process StartProcess(const std::string& commandLine, const std::string& directory) {
    STARTUPINFOA si{sizeof si};
    PROCESS_INFORMATION pi{};
    // CreateProcess takes a writable buffer, hence the copy.
    std::string command = commandLine;
    Process process;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &si, &pi)) {
        // Nobody uses the thread handle, so it is closed here, while the process handle passes to
        // the returned object. If the start fails, that object keeps a null handle.
        CloseHandle(pi.hThread);
        process.handle = pi.hProcess;
        process.id = pi.dwProcessId;
    }
    return process;
}

void PumpMessages(DWORD forMs) {
    DWORD start = GetTickCount();
    // The body runs at least once: with forMs 0 it empties the queue and returns without sleeping.
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (forMs) Sleep(5);
    } while (GetTickCount() - start < forMs);
}

bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs, DWORD stepMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (predicate()) return true;
        // The check comes after the predicate, so even a timeout of 0 tests it once. Unsigned
        // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
        if (GetTickCount() - start >= timeoutMs) return false;
        PumpMessages();
        Sleep(stepMs);
    }
}

namespace {
// Carries the id into the callback and the windows out of it, as a plain function pointer cannot
// capture anything.
struct ProcessWindowSearch { DWORD id; std::vector<HWND> found; };
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM p) {
    auto* s = reinterpret_cast<ProcessWindowSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == s->id) s->found.push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    ProcessWindowSearch search{processId, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindVisibleWindowOf(DWORD processId, const std::function<bool(HWND)>& match) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (IsWindowVisible(window) && match(window)) return window;
    }
    return nullptr;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string WindowClass(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A control answers to its toolkit name (the "LvName" property in-process; across
// processes the "LvNameAtom" global atom, since a property pointer means nothing there)
// and to its window text (the caption of captioned controls, the name of plain windows).
static bool ControlAnswersTo(HWND window, const std::string& wanted) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The property holds a pointer into its owner's memory, so it is followed only when the window
    // belongs to this process.
    if (owner == GetCurrentProcessId()) {
        if (const char* name = static_cast<const char*>(GetPropA(window, "LvName"))) {
            if (wanted == name) return true;
        }
    }
    char text[256] = {};
    if (ATOM atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(window, "LvNameAtom")))) {
        if (GlobalGetAtomNameA(atom, text, sizeof text) && wanted == text) return true;
    }
    // The buffer may still hold the atom's name; cleared, a message that fails or times out leaves
    // an empty text to compare.
    text[0] = '\0';
    // GetWindowTextA does not fetch the text of a control in another process, but a sent
    // WM_GETTEXT does. The limit of one second keeps a hung window from blocking the search.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, nullptr);
    return wanted == text;
}

namespace {
struct ControlSearch { const std::string* name; HWND found; };
BOOL CALLBACK MatchControl(HWND window, LPARAM p) {
    auto* s = reinterpret_cast<ControlSearch*>(p);
    // FALSE ends the enumeration, so the first match wins.
    if (ControlAnswersTo(window, *s->name)) { s->found = window; return FALSE; }
    return TRUE;
}
}  // namespace

HWND FindControl(HWND root, const std::string& name) {
    ControlSearch search{&name, nullptr};
    // Visits children at every depth, but not root itself.
    EnumChildWindows(root, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
    COLORREF colour = GetPixel(memory, 0, 0);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

std::vector<DWORD> ScreenPixels(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return {};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height stores the top row first, and 32-bit rows need no padding, so pixel (x,
    // y) is at index y * w + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    std::vector<DWORD> pixels;
    // The bits belong to the bitmap and must be copied before it is deleted.
    if (bits) pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + static_cast<size_t>(w) * h);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The top byte carries no colour; clearing it lets equal colours compare equal.
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// For 0x102030 and 0x152028 the channels differ by 5, 0 and 8, so the result is 8.
int ChannelDifference(DWORD a, DWORD b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    }
    return most;
}

bool SaveScreenshot(const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    const char* build = std::getenv("LUMIVANE_BUILD");
    if (!display || !build) return false;
    std::string shot = std::string(build) + "/shots/" + name + ".png";
    // import is a Unix program; Wine starts it directly.
    std::string command = "Z:\\usr\\bin\\import -display " + std::string(display) + " -window root " + shot;
    // Wine starts a Unix program without giving back a process to wait for, so wait
    // for the file itself: present and no longer growing.
    const std::string file = UnixToWindowsPath(shot);
    // A shot left by an earlier run would pass for a finished one.
    DeleteFileA(file.c_str());
    // Not StartProcess: for a Unix program Wine hands back its own uninitialised process
    // record, so the "handles" are stale values; closing them closed handles of ours.
    STARTUPINFOA si{sizeof si};
    PROCESS_INFORMATION pi{};
    CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    DWORD lastSize = 0;
    return WaitUntil([&] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data)) return false;
        // Two looks in a row must find the same size above zero. Sizes 0, 4096, 9000, 9000 settle
        // at the fourth look; lastSize starts at 0, so the first sight of the file never does.
        bool settled = data.nFileSizeLow != 0 && data.nFileSizeLow == lastSize;
        lastSize = data.nFileSizeLow;
        return settled;
    }, 20000, 100);
}

bool ColourNear(COLORREF a, COLORREF b, int tolerance) {
    auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

// Walks region by region from address 0 until VirtualQuery fails beyond the last one. Memory that
// is reserved but not committed is not counted.
unsigned long long CommittedPrivateBytes() {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Stops the walk if the address fails to advance, for instance by wrapping at the top.
        if (next <= at) break;
        at = next;
    }
    return total;
}

std::vector<SystemHandle> SystemHandles() {
    struct Table {
        ULONG count;
        SystemHandle entries[1];
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation"));
    if (!query) return {};
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    // The size needed is not known beforehand, so the buffer doubles from 1 MB to 64 MB, seven
    // tries at most, for as long as the call reports it as too small.
    for (ULONG size = 1 << 20; size <= (1u << 26); size *= 2) {
        std::vector<char> buffer(size);
        ULONG returned = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), size, &returned);
        if (status == kInfoLengthMismatch) continue;
        if (status != 0) return {};
        const auto* table = reinterpret_cast<const Table*>(buffer.data());
        // The entries run on past the declared array of one; count tells how many there are. They
        // are copied out before the buffer goes.
        return std::vector<SystemHandle>(table->entries, table->entries + table->count);
    }
    return {};
}

// Names for the type numbers, read off handles of each kind made here.
std::map<int, std::string> HandleTypeNames() {
    std::vector<std::pair<HANDLE, const char*>> made = {
        {CreateEventA(nullptr, TRUE, FALSE, nullptr), "event"},
        {CreateMutexA(nullptr, FALSE, nullptr), "mutex"},
        {CreateSemaphoreA(nullptr, 0, 1, nullptr), "semaphore"},
        {CreateWaitableTimerA(nullptr, TRUE, nullptr), "timer"},
        {CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr), "section"},
        {CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1), "completion"},
        {OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId()), "process"},
        {OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId()), "thread"},
    };
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key);
    made.push_back({reinterpret_cast<HANDLE>(key), "key"});
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    made.push_back({CreateFileA(own, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), "file"});
    std::map<int, std::string> names;
    // The list is taken while all the sample handles are open, otherwise they would not be in it.
    for (const SystemHandle& e : SystemHandles()) {
        // Handle values are unique only within one process, so an equal number elsewhere means
        // another object.
        if (e.processId != GetCurrentProcessId()) continue;
        for (const auto& [handle, name] : made)
            if (e.handle == reinterpret_cast<ULONG_PTR>(handle)) names[e.type] = name;
    }
    RegCloseKey(key);
    // A failed CreateFileA gives INVALID_HANDLE_VALUE and the other calls give null, so both are
    // skipped. The key was closed by RegCloseKey above.
    for (const auto& [handle, name] : made)
        if (handle && handle != INVALID_HANDLE_VALUE && std::string(name) != "key") CloseHandle(handle);
    return names;
}

}  // namespace lvtest
