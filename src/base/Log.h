#pragma once
// The program's log: Lumivane.log beside the program file, one line an event:
//   2026-12-30 11:22:33.456 [tid 1234] ERROR MainWindow.cpp:120 OnCreate: message: system text (error 5)
// Safe from any thread and from every module of the process (the engine DLLs link
// the same code and write to the same file); lines never interleave. The file is kept
// under 1 MiB by rolling it to Lumivane.log.1. Texts are in the system code page (GBK
// here), as the program's own texts are. The log is never shown to the user.
#include <windows.h>

#include <string>

namespace lv::log {

enum class Level { Error, Warn, Info };

constexpr unsigned long kMaxFileBytes = 1024 * 1024;
// One line is cut to this many bytes, so a line always fits the bound.
constexpr size_t kMaxLineBytes = 2048;

// place is "File.cpp:line", function the enclosing function's name.
void Write(Level level, const char* place, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// As Write, with ": <system text> (error N)" added for a Win32 error code or an HRESULT.
void WriteWithError(Level level, const char* place, const char* function, unsigned long error,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));

// The system's text for a Win32 error code or an HRESULT, without the trailing line break;
// "unknown error" when the system has none.
std::string ErrorText(unsigned long error);

// Full path of the log file (wide, so run directories with any name work).
std::wstring FilePath();
// Tests point the log elsewhere; not used by the program.
void SetFilePathForTesting(std::wstring path);

}  // namespace lv::log

#define LV_LOG_STR2(x) #x
#define LV_LOG_STR(x) LV_LOG_STR2(x)
#define LV_LOG_PLACE __FILE_NAME__ ":" LV_LOG_STR(__LINE__)

#define LV_LOG_ERROR(...) ::lv::log::Write(::lv::log::Level::Error, LV_LOG_PLACE, __func__, __VA_ARGS__)
#define LV_LOG_WARN(...) ::lv::log::Write(::lv::log::Level::Warn, LV_LOG_PLACE, __func__, __VA_ARGS__)
#define LV_LOG_INFO(...) ::lv::log::Write(::lv::log::Level::Info, LV_LOG_PLACE, __func__, __VA_ARGS__)
// GetLastError() is read before anything else can change it.
#define LV_LOG_LAST_ERROR(...)                                                                  \
    do {                                                                                        \
        const unsigned long lvLogError_ = ::GetLastError();                                     \
        ::lv::log::WriteWithError(::lv::log::Level::Error, LV_LOG_PLACE, __func__, lvLogError_, \
                                  __VA_ARGS__);                                                 \
    } while (0)
#define LV_LOG_HRESULT(hr, ...)                                                             \
    ::lv::log::WriteWithError(::lv::log::Level::Error, LV_LOG_PLACE, __func__,              \
                              static_cast<unsigned long>(hr), __VA_ARGS__)
#define LV_LOG_ERROR_CODE(code, ...)                                                        \
    ::lv::log::WriteWithError(::lv::log::Level::Error, LV_LOG_PLACE, __func__,              \
                              static_cast<unsigned long>(code), __VA_ARGS__)
