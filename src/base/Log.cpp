#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <cwctype>
#include <exception>
#include <mutex>

#include "Handles.h"
#include "Text.h"

namespace lv::log {
namespace {

const char* LevelName(Level level) {
    switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    }
    return "?";
}

std::wstring DefaultPath() {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = ::GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    std::wstring path(buffer, n < std::size(buffer) ? n : 0);
    const size_t slash = path.find_last_of(L"\\/");
    path.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return path + L"Lumivane.log";
}

std::mutex& PathLock() {
    static std::mutex* lock = new std::mutex;  // outlives every static object
    return *lock;
}

std::wstring& PathSlot() {
    static std::wstring* path = new std::wstring(DefaultPath());
    return *path;
}

// Every module and every process writing the same file takes the same named mutex:
// its name is derived from the file's path.
UniqueHandle FileMutex(const std::wstring& path) {
    unsigned long hash = 2166136261u;
    for (wchar_t c : path) hash = (hash ^ static_cast<unsigned long>(::towlower(c))) * 16777619u;
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Local\\Lumivane.Log.%08lx", hash);
    return UniqueHandle(::CreateMutexW(nullptr, FALSE, name));
}

UniqueFileHandle OpenForAppend(const std::wstring& path) {
    return UniqueFileHandle(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void AppendLine(const std::wstring& path, const std::string& line) {
    UniqueHandle mutex = FileMutex(path);
    // A writer that does not answer within the limit is written past rather than waited for.
    const DWORD waited = mutex ? ::WaitForSingleObject(mutex.get(), 5000) : WAIT_FAILED;
    ScopeExit release([&] {
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ::ReleaseMutex(mutex.get());
    });
    UniqueFileHandle file = OpenForAppend(path);
    LARGE_INTEGER size{};
    if (file && ::GetFileSizeEx(file.get(), &size) && size.QuadPart + line.size() > kMaxFileBytes) {
        file.reset();
        const std::wstring old = path + L".1";
        ::MoveFileExW(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
        file = OpenForAppend(path);
    }
    if (file) {
        DWORD written = 0;
        ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

// The longest prefix of at most limit bytes that ends on a whole GBK character.
size_t CutAtCharacter(const std::string& text, size_t limit) {
    size_t end = 0;
    for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
        if (i + GbkCharLength(text, i) > limit) break;
        end = i + GbkCharLength(text, i);
    }
    return end;
}

std::string FormatLine(Level level, const char* place, const char* function,
                       const char* format, va_list args, const std::string& suffix) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char head[160];
    std::snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u.%03u [tid %lu] %s %s %s: ",
                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds, ::GetCurrentThreadId(), LevelName(level), place, function);
    char body[kMaxLineBytes];
    std::vsnprintf(body, sizeof body, format, args);
    std::string line = head;
    line += body;
    line += suffix;
    if (line.size() > kMaxLineBytes - 2) line.resize(CutAtCharacter(line, kMaxLineBytes - 2));
    // A message must never break the one-event-a-line shape.
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    line += "\r\n";
    return line;
}

void WriteFormatted(Level level, const char* place, const char* function, const char* format,
                    va_list args, const std::string& suffix) {
    const DWORD savedError = ::GetLastError();
    std::wstring path;
    {
        std::lock_guard guard(PathLock());
        path = PathSlot();
    }
    if (!path.empty()) AppendLine(path, FormatLine(level, place, function, format, args, suffix));
    ::SetLastError(savedError);
}

}  // namespace

void Write(Level level, const char* place, const char* function, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(level, place, function, format, args, {});
    va_end(args);
}

void WriteWithError(Level level, const char* place, const char* function, unsigned long error,
                    const char* format, ...) {
    char code[32];
    std::snprintf(code, sizeof code, error > 0xFFFF ? " (0x%08lX)" : " (error %lu)", error);
    const std::string suffix = ": " + ErrorText(error) + code;
    va_list args;
    va_start(args, format);
    WriteFormatted(level, place, function, format, args, suffix);
    va_end(args);
}

std::string ErrorText(unsigned long error) {
    char* buffer = nullptr;
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : std::string("unknown error");
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.'))
        text.pop_back();
    return text;
}

std::wstring FilePath() {
    std::lock_guard guard(PathLock());
    return PathSlot();
}

void SetFilePathForTesting(std::wstring path) {
    std::lock_guard guard(PathLock());
    PathSlot() = std::move(path);
}

void CaughtException(const char* place, const char* function) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Write(Level::Error, place, function, "exception caught: %s", e.what());
    } catch (...) {
        Write(Level::Error, place, function, "exception caught (not a std::exception)");
    }
}

}  // namespace lv::log
