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

// Writes what the exception being handled is (what() of a std::exception) with the place
// that caught it. Call it only inside a catch block; it never throws.
void CaughtException(const char* place, const char* function) noexcept;

// A failed HRESULT is logged with what was called; the result is passed on.
inline HRESULT LogIfFailed(HRESULT hr, const char* place, const char* function, const char* call) {
    if (hr < 0) WriteWithError(Level::Error, place, function, static_cast<unsigned long>(hr), "%s", call);
    return hr;
}
// A Win32 call that reports failure by a zero result and GetLastError.
inline bool LogIfWin32False(bool succeeded, const char* place, const char* function, const char* call) {
    if (!succeeded) {
        const unsigned long error = ::GetLastError();
        WriteWithError(Level::Error, place, function, error, "%s", call);
    }
    return succeeded;
}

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

// Failure helpers in the manner of WIL's result macros; each line they write names the
// place that failed.
//   try { ... } LV_CATCH_LOG()                 the exception is logged and dropped
//   try { ... } LV_CATCH_LOG_RETURN(value)     ... and the function returns value
//   LV_LOG_IF_FAILED(hr-expression)           logs a failure, gives the HRESULT
//   LV_RETURN_IF_FAILED(hr-expression)        a failure is logged and returned
//   LV_RETURN_VALUE_IF_FAILED(value, hr-expression)
//   LV_LOG_IF_WIN32_FALSE(BOOL-expression)     logs GetLastError on a zero result, gives a bool
//   LV_RETURN_VALUE_IF_WIN32_FALSE(value, BOOL-expression)
#define LV_LOG_CAUGHT() ::lv::log::CaughtException(LV_LOG_PLACE, __func__)
#define LV_CATCH_LOG() \
    catch (...) {      \
        LV_LOG_CAUGHT(); \
    }
#define LV_CATCH_LOG_RETURN(value) \
    catch (...) {                  \
        LV_LOG_CAUGHT();           \
        return value;              \
    }
#define LV_LOG_IF_FAILED(expression) ::lv::log::LogIfFailed((expression), LV_LOG_PLACE, __func__, #expression)
#define LV_RETURN_IF_FAILED(expression)                          \
    do {                                                         \
        const HRESULT lvResult_ = LV_LOG_IF_FAILED(expression);  \
        if (lvResult_ < 0) return lvResult_;                     \
    } while (0)
#define LV_RETURN_VALUE_IF_FAILED(value, expression)             \
    do {                                                         \
        if (LV_LOG_IF_FAILED(expression) < 0) return value;      \
    } while (0)
#define LV_LOG_IF_WIN32_FALSE(expression) \
    ::lv::log::LogIfWin32False((expression) != 0, LV_LOG_PLACE, __func__, #expression)
#define LV_RETURN_VALUE_IF_WIN32_FALSE(value, expression) \
    do {                                                  \
        if (!LV_LOG_IF_WIN32_FALSE(expression)) return value; \
    } while (0)
