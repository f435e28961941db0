// The engine's C interface: handles are checked against the live instances, and no
// exception leaves a function.
#include <windows.h>

#include <memory>
#include <mutex>
#include <set>

#include "APlayerCaller.h"
#include "PlayerInstance.h"
#include "base/Log.h"

using lv::video::PlayerInstance;

namespace {

// Held just for a lookup, an insertion or a removal in the set, never while a player method runs.
// It is not recursive, so holding it across a player call would deadlock if that call led back
// into an export on the same thread.
std::mutex g_lock;
// Built on first use; callers hold g_lock while they touch the set.
std::set<PlayerInstance*>& Instances() {
    static std::set<PlayerInstance*> instances;
    return instances;
}

// The number is turned into a pointer but not dereferenced: only its address is looked up. Handle
// 0 never matches, since only addresses of created players are inserted.
PlayerInstance* Find(int handle) {
    auto* instance = reinterpret_cast<PlayerInstance*>(static_cast<intptr_t>(handle));
    std::lock_guard<std::mutex> guard(g_lock);
    return Instances().count(instance) ? instance : nullptr;
}

// Every export runs its body here: an unknown handle gives fallback, and an exception is
// logged where it was caught and gives fallback too.
template <typename R, typename F>
R Guarded(int handle, R fallback, F&& call) {
    try {
        PlayerInstance* instance = Find(handle);
        if (!instance) return fallback;
        // The result comes back unchanged, so a caller cannot tell a real 0 from the fallback 0,
        // for example a position of 0 from an unknown handle.
        return call(*instance);
    }
    LV_CATCH_LOG_RETURN(fallback)
}

}  // namespace

extern "C" {

// Returns the player's address as the handle, or 0 on failure. The unnamed parameters are ignored
// but must stay: with __stdcall on 32-bit x86 the callee pops the arguments, so another count
// would unbalance the caller's stack.
int __stdcall APlayer_Create(HWND parent, int x, int y, int width, int height, APlayerProgressCallback onProgress,
                             APlayerStatusCallback onStatus, APlayerReadyCallback onReady, int, int, int,
                             APlayerCodecMissingCallback onCodecMissing, int) {
    try {
        lv::video::Callbacks callbacks{onProgress, onStatus, onReady, onCodecMissing};
        auto instance = std::make_unique<PlayerInstance>(callbacks);
        // On failure the unique_ptr destroys the half-made player, which was never in the set.
        if (!instance->Create(parent, x, y, width, height)) return 0;
        std::lock_guard<std::mutex> guard(g_lock);
        // Insert before release: if the insertion throws, the unique_ptr still owns the player and
        // frees it.
        Instances().insert(instance.get());
        return static_cast<int>(reinterpret_cast<intptr_t>(instance.release()));
    }
    LV_CATCH_LOG_RETURN(0)
}

// Gives 1 when the player was destroyed; a second call with the same handle finds nothing and
// gives 0.
int __stdcall APlayer_Destroy(int h) {
    return Guarded(h, 0, [](PlayerInstance& p) {
        {
            // The handle leaves the set before the delete, so later lookups fail instead of
            // finding a dead address. The inner scope drops the lock before the destructor runs.
            std::lock_guard<std::mutex> guard(g_lock);
            Instances().erase(&p);
        }
        delete &p;
        return 1;
    });
}

int __stdcall APlayer_OpenA(int h, const char* path) {
    return Guarded(h, 0, [&](PlayerInstance& p) { return p.Open(path); });
}
int __stdcall APlayer_Close(int h) {
    // Close's own outcome is not reported: 1 means the handle was known and nothing was thrown.
    return Guarded(h, 0, [](PlayerInstance& p) { p.Close(); return 1; });
}
int __stdcall APlayer_Play(int h) { return Guarded(h, 0, [](PlayerInstance& p) { return p.Play(); }); }
int __stdcall APlayer_Pause(int h) { return Guarded(h, 0, [](PlayerInstance& p) { return p.Pause(); }); }
int __stdcall APlayer_SetVolume(int h, int volume) {
    return Guarded(h, 0, [&](PlayerInstance& p) { return p.SetVolume(volume); });
}
int __stdcall APlayer_GetVolume(int h) { return Guarded(h, 0, [](PlayerInstance& p) { return p.Volume(); }); }
int __stdcall APlayer_SetConfigA(int h, int option, const char* value) {
    return Guarded(h, 0, [&](PlayerInstance& p) { return p.SetConfig(option, value); });
}
const char* __stdcall APlayer_GetConfigA(int h, int option) {
    // The cast gives the fallback its type, from which R is deduced; a bare nullptr would make R
    // std::nullptr_t, and the text could not be returned.
    return Guarded(h, static_cast<const char*>(nullptr), [&](PlayerInstance& p) { return p.Config(option); });
}
const char* __stdcall APlayer_GetVersion(int h) {
    return Guarded(h, static_cast<const char*>(nullptr), [](PlayerInstance& p) { return p.Version(); });
}
HWND __stdcall APlayer_GetWindow(int h) {
    return Guarded(h, static_cast<HWND>(nullptr), [](PlayerInstance& p) { return p.Window(); });
}
int __stdcall APlayer_GetBufferProgress(int h) {
    return Guarded(h, 0, [](PlayerInstance& p) { return p.BufferProgress(); });
}
int __stdcall APlayer_GetDuration(int h) { return Guarded(h, 0, [](PlayerInstance& p) { return p.DurationMs(); }); }
int __stdcall APlayer_GetPosition(int h) { return Guarded(h, 0, [](PlayerInstance& p) { return p.PositionMs(); }); }
int __stdcall APlayer_SetPosition(int h, int position) {
    return Guarded(h, 0, [&](PlayerInstance& p) { return p.SetPositionMs(position); });
}
int __stdcall APlayer_IsSeeking(int h) { return Guarded(h, 0, [](PlayerInstance&) { return 0; }); }
int __stdcall APlayer_GetState(int h) { return Guarded(h, 0, [](PlayerInstance& p) { return p.State(); }); }
int __stdcall APlayer_GetVideoWidth(int h) {
    return Guarded(h, 0, [](PlayerInstance& p) { return static_cast<int>(p.VideoSize().cx); });
}
int __stdcall APlayer_GetVideoHeight(int h) {
    return Guarded(h, 0, [](PlayerInstance& p) { return static_cast<int>(p.VideoSize().cy); });
}

int __stdcall APlayer_AddDisplay(int h, HWND parent, int x, int y, int width, int height) {
    return Guarded(h, 0, [&](PlayerInstance& p) { return p.AddDisplay(parent, x, y, width, height); });
}
int __stdcall APlayer_RemoveDisplay(int h, int display) {
    return Guarded(h, 0, [&](PlayerInstance& p) { return p.RemoveDisplay(display) ? 1 : 0; });
}

}  // extern "C"
