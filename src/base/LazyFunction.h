#pragma once
// An engine DLL function bound by name at its first call. The program cannot go on
// without its engines: when the DLL or the function is missing it says which, then ends.
#include <windows.h>

namespace lv {

// Shows "<dll>: <function>" in a run-time error box and ends the process (exit code 1).
[[noreturn]] void FailMissingEngineFunction(const char* dll, const char* function);

// Finds the DLL: an already loaded module of that name first (engines loaded by full
// path from their own folder), else run directory + "\" + dll by full path, never
// through the DLL search path. Returns null when neither works.
HMODULE FindEngineModule(const char* dll);

template <typename Signature>
class LazyFunction;

template <typename R, typename... Args>
class LazyFunction<R __stdcall(Args...)> {
public:
    using Pointer = R(__stdcall*)(Args...);
    constexpr LazyFunction(const char* dll, const char* name) : dll_(dll), name_(name) {}

    R operator()(Args... args) { return Resolve()(args...); }

    Pointer Resolve() {
        if (!fn_) {
            HMODULE module = FindEngineModule(dll_);
            FARPROC address = module ? ::GetProcAddress(module, name_) : nullptr;
            if (!address) FailMissingEngineFunction(dll_, name_);
            fn_ = reinterpret_cast<Pointer>(address);
        }
        return fn_;
    }

private:
    const char* dll_;
    const char* name_;
    Pointer fn_ = nullptr;
};

}  // namespace lv
