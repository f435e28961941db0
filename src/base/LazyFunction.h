#pragma once
// An engine DLL function bound by name at its first call. The program cannot go on
// without its engines: when the DLL or the function is missing it says which, then ends.
#include <windows.h>

#include <atomic>

namespace lv {

// Shows "<dll>: <function>" in a run-time error box and ends the process (exit code 1).
[[noreturn]] void FailMissingEngineFunction(const char* dll, const char* function);

// Finds the DLL: an already loaded module of that name first (engines loaded by full
// path from their own folder), else run directory + "\" + dll by full path, never
// through the DLL search path. Returns null when neither works.
HMODULE FindEngineModule(const char* dll);

// Looks the function up (FindEngineModule, then by name); ends the program as above
// when it is missing. Every LazyFunction calls it once, at its first call.
FARPROC BindEngineFunction(const char* dll, const char* function);
// How many times BindEngineFunction has run in this process.
long EngineFunctionLookups();

template <typename Signature>
class LazyFunction;

template <typename R, typename... Args>
class LazyFunction<R __stdcall(Args...)> {
public:
    using Pointer = R(__stdcall*)(Args...);
    constexpr LazyFunction(const char* dll, const char* name) : dll_(dll), name_(name) {}

    R operator()(Args... args) { return Resolve()(args...); }

    // Engine threads may make the first call too: two racing binds find the same address.
    Pointer Resolve() {
        Pointer fn = fn_.load(std::memory_order_acquire);
        if (!fn) {
            fn = reinterpret_cast<Pointer>(BindEngineFunction(dll_, name_));
            fn_.store(fn, std::memory_order_release);
        }
        return fn;
    }

private:
    const char* dll_;
    const char* name_;
    std::atomic<Pointer> fn_{nullptr};
};

}  // namespace lv
