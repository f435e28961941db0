/*
 * Ties the release of Windows handles, DC states and COM references to C++ scope, so an early
 * return cannot leak them. UniqueAny carries the ownership logic, and the aliases below only pair
 * a handle type with its closing function. Resources that need a second value for their release,
 * such as the window of a DC, have classes of their own. Locals are destroyed in reverse order, so
 * whatever depends on another owner has to be declared after it.
 */
#pragma once
// Move-only owners, one per handle kind, in the style of WIL's unique_any.
// Borrowed handles (windows of other processes, DCs passed in WM_PAINT) stay plain.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wtsapi32.h>
#include <utility>

namespace lv {

// Close is a template argument, so an owner stores nothing but the handle, and owners with
// different closing functions are different types.
template <typename T, auto Close, T Invalid = T{}>
class UniqueAny {
public:
    UniqueAny() = default;
    // Takes ownership: the value must not be closed elsewhere or given to a second owner.
    explicit UniqueAny(T value) : value_(value) {}
    ~UniqueAny() { reset(); }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid; }
    // Gives up the handle without closing it; closing is then the caller's task.
    T release() { return std::exchange(value_, Invalid); }
    // The new value is stored before the old one is closed, so code that runs during Close
    // (DestroyWindow sends messages) does not find the dying handle here. Do not pass the value
    // already held: it would be closed and still kept.
    void reset(T value = Invalid) {
        T old = std::exchange(value_, value);
        if (old != Invalid) Close(old);
    }
    // For out-parameters: frees the old value and hands out the slot.
    T* put() { reset(); return &value_; }

private:
    T value_ = Invalid;
};

namespace detail {
inline void CloseKernel(HANDLE h) { ::CloseHandle(h); }
inline void CloseFind(HANDLE h) { ::FindClose(h); }
inline void CloseFindChange(HANDLE h) { ::FindCloseChangeNotification(h); }
inline void CloseWindow(HWND h) { ::DestroyWindow(h); }
inline void CloseDeleteDc(HDC h) { ::DeleteDC(h); }
inline void CloseModule(HMODULE h) { ::FreeLibrary(h); }
inline void CloseKey(HKEY h) { ::RegCloseKey(h); }
inline void CloseGlobal(HGLOBAL h) { ::GlobalFree(h); }
inline void CloseIcon(HICON h) { ::DestroyIcon(h); }
inline void CloseMenu(HMENU h) { ::DestroyMenu(h); }
inline void CloseIdList(PIDLIST_ABSOLUTE list) { ::ILFree(list); }
// DeleteObject fails on a pen, brush, font or bitmap that is still selected into a DC, so a
// SelectObjectScope has to end before the object's owner does.
template <typename G> void CloseGdi(G h) { ::DeleteObject(h); }
inline void CloseWinEventHook(HWINEVENTHOOK h) { ::UnhookWinEvent(h); }
inline void ClosePowerNotification(HPOWERNOTIFY h) { ::UnregisterPowerSettingNotification(h); }
inline void CloseSessionNotification(HWND h) { ::WTSUnRegisterSessionNotification(h); }
}  // namespace detail

using UniqueHandle = UniqueAny<HANDLE, detail::CloseKernel>;
// CreateFile and the toolhelp snapshot report failure as INVALID_HANDLE_VALUE.
inline const HANDLE kInvalidHandle = INVALID_HANDLE_VALUE;
// INVALID_HANDLE_VALUE is a cast integer and cannot serve as the template's Invalid argument, so
// the constructor turns it into nullptr and the bool test works. Only the constructor does this;
// reset() and put() take values as they come.
class UniqueFileHandle : public UniqueAny<HANDLE, detail::CloseKernel> {
public:
    UniqueFileHandle() = default;
    explicit UniqueFileHandle(HANDLE h)
        : UniqueAny(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
};
// Separate from UniqueFileHandle because a search handle is closed with FindClose, not
// CloseHandle.
class UniqueFindHandle : public UniqueAny<HANDLE, detail::CloseFind> {
public:
    UniqueFindHandle() = default;
    explicit UniqueFindHandle(HANDLE h)
        : UniqueAny(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
};
// FindFirstChangeNotification also reports failure as INVALID_HANDLE_VALUE.
class UniqueFindChangeHandle : public UniqueAny<HANDLE, detail::CloseFindChange> {
public:
    UniqueFindChangeHandle() = default;
    explicit UniqueFindChangeHandle(HANDLE h)
        : UniqueAny(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
};
using UniqueHwnd = UniqueAny<HWND, detail::CloseWindow>;
using UniqueDeleteDc = UniqueAny<HDC, detail::CloseDeleteDc>;
using UniqueModule = UniqueAny<HMODULE, detail::CloseModule>;
using UniqueKey = UniqueAny<HKEY, detail::CloseKey>;
using UniqueGlobal = UniqueAny<HGLOBAL, detail::CloseGlobal>;
using UniqueIcon = UniqueAny<HICON, detail::CloseIcon>;
using UniqueMenu = UniqueAny<HMENU, detail::CloseMenu>;
using UniqueIdList = UniqueAny<PIDLIST_ABSOLUTE, detail::CloseIdList>;
using UniqueWinEventHook = UniqueAny<HWINEVENTHOOK, detail::CloseWinEventHook>;
using UniquePowerNotification = UniqueAny<HPOWERNOTIFY, detail::ClosePowerNotification>;
// Holds the window registered with WTSRegisterSessionNotification (links wtsapi32).
using UniqueSessionNotification = UniqueAny<HWND, detail::CloseSessionNotification>;
template <typename G> using UniqueGdi = UniqueAny<G, detail::CloseGdi<G>>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueFont = UniqueGdi<HFONT>;
using UniqueBrush = UniqueGdi<HBRUSH>;
using UniquePen = UniqueGdi<HPEN>;
using UniqueRegion = UniqueGdi<HRGN>;

// A DC from GetDC/GetWindowDC, given back with ReleaseDC.
class UniqueReleaseDc {
public:
    UniqueReleaseDc() = default;
    // A null window is valid and gives the DC of the whole screen, as SystemDpi uses it.
    explicit UniqueReleaseDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~UniqueReleaseDc() { reset(); }
    UniqueReleaseDc(const UniqueReleaseDc&) = delete;
    UniqueReleaseDc& operator=(const UniqueReleaseDc&) = delete;
    UniqueReleaseDc(UniqueReleaseDc&& o) noexcept
        : window_(std::exchange(o.window_, nullptr)), dc_(std::exchange(o.dc_, nullptr)) {}
    UniqueReleaseDc& operator=(UniqueReleaseDc&& o) noexcept {
        if (this != &o) {
            reset();
            window_ = std::exchange(o.window_, nullptr);
            dc_ = std::exchange(o.dc_, nullptr);
        }
        return *this;
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void reset() {
        // Tests the DC and not the window, since window_ is null for a screen DC that still has to
        // be released.
        if (dc_) ::ReleaseDC(window_, dc_);
        dc_ = nullptr;
        window_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// BeginPaint/EndPaint pair for WM_PAINT handlers.
class PaintScope {
public:
    // BeginPaint is called in the body, not in the initialiser list: ps_ is declared after dc_, so
    // its {} would otherwise clear what BeginPaint had just filled in.
    explicit PaintScope(HWND window) : window_(window) { dc_ = ::BeginPaint(window, &ps_); }
    ~PaintScope() { ::EndPaint(window_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }
    const RECT& dirty() const { return ps_.rcPaint; }

private:
    HWND window_;
    HDC dc_;
    PAINTSTRUCT ps_{};
};

// Restores the DC's previous object on scope exit (WIL's select_object).
class SelectObjectScope {
public:
    SelectObjectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
    // old_ is null when SelectObject failed; there is nothing to put back then.
    ~SelectObjectScope() { if (old_) ::SelectObject(dc_, old_); }
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Puts back the DC's whole state (clipping, mapping, colours, selected objects) on scope exit.
// RestoreDC gets the saved level itself, so states saved later and left on the stack are dropped
// with it. SaveDC returns 0 on failure, and nothing is restored then.
class SaveDcScope {
public:
    explicit SaveDcScope(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
    ~SaveDcScope() { if (saved_) ::RestoreDC(dc_, saved_); }
    SaveDcScope(const SaveDcScope&) = delete;
    SaveDcScope& operator=(const SaveDcScope&) = delete;

private:
    HDC dc_;
    int saved_;
};

// Runs f when the scope ends, unless dismiss() was called first, as for an undo step that success
// makes needless. f must not throw: it runs in a destructor, where an escaping exception ends the
// program.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { if (armed_) f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void dismiss() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};

// Owning COM interface pointer.
template <typename I>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over an existing reference.
    static ComPtr Attach(I* p) { ComPtr c; c.p_ = p; return c; }
    ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // The by-value parameter serves both copy and move. After the swap it holds the old pointer
    // and releases it on return, which also makes self-assignment harmless.
    ComPtr& operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~ComPtr() { reset(); }

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Releases the held reference first, because the callee overwrites the slot without looking at
    // it.
    I** put() { reset(); return &p_; }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    // p_ is cleared before Release, so code that Release sets off sees an empty pointer and cannot
    // release twice.
    void reset() { if (I* p = std::exchange(p_, nullptr)) p->Release(); }
    I* detach() { return std::exchange(p_, nullptr); }

    template <typename Q>
    ComPtr<Q> query() const {
        // QueryInterface adds the reference that q then owns. It sets the slot to null when the
        // interface is not supported, so the result is empty and callers have to test it.
        ComPtr<Q> q;
        if (p_) p_->QueryInterface(__uuidof(Q), q.put_void());
        return q;
    }

private:
    I* p_ = nullptr;
};

// CoInitializeEx/CoUninitialize pair; uninitialises only if the call succeeded.
class ComApartment {
public:
    // S_FALSE, for a thread that is already initialised, counts as success and needs its own
    // CoUninitialize. A thread already in the other model fails, and ok() is false. The object
    // must end on the thread that made it, after the ComPtrs used there.
    explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED)
        : ok_(SUCCEEDED(::CoInitializeEx(nullptr, model))) {}
    ~ComApartment() { if (ok_) ::CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace lv
