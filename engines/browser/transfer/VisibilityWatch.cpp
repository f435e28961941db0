/*
 * Each thread with a watched window gets one hook, which sees the messages sent to that thread's
 * windows after they were handled. Those that may show or hide a window are turned into a message
 * posted to the watched windows concerned. g_lock guards both lists, as the hooks of several
 * threads may use them at once.
 */
#include "VisibilityWatch.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/Log.h"

namespace lvb {
namespace {

struct Watched {
    HWND window;
    DWORD thread;
};
struct ThreadHook {
    DWORD thread;
    HHOOK hook;
};

std::mutex g_lock;
std::vector<Watched> g_watched;
std::vector<ThreadHook> g_hooks;

bool ChangesVisibility(const CWPRETSTRUCT& sent) {
    switch (sent.message) {
        case WM_SHOWWINDOW:
            return true;
        case WM_WINDOWPOSCHANGED:
            return (reinterpret_cast<const WINDOWPOS*>(sent.lParam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
        case WM_STYLECHANGED: {
            auto* styles = reinterpret_cast<const STYLESTRUCT*>(sent.lParam);
            // The exclusive or leaves the bits that differ: 0x50000000 to 0x40000000 leaves
            // 0x10000000, which is WS_VISIBLE. Extended styles come with the same message but
            // their bits mean other things, hence the test of wParam.
            return sent.wParam == static_cast<WPARAM>(GWL_STYLE) &&
                   ((styles->styleOld ^ styles->styleNew) & WS_VISIBLE) != 0;
        }
    }
    return false;
}

LRESULT CALLBACK OnSentMessageReturned(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto& sent = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (ChangesVisibility(sent)) {
            DWORD thread = GetCurrentThreadId();
            std::lock_guard<std::mutex> guard(g_lock);
            // Posted rather than sent: sending would run the window's procedure while g_lock is
            // held, and a call of StopWatchingVisibility from there would lock it again.
            for (const Watched& watched : g_watched)
                if (watched.thread == thread && (watched.window == sent.hwnd || IsChild(sent.hwnd, watched.window)))
                    PostMessageA(watched.window, kVisibilityMayHaveChanged, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool WatchVisibility(HWND window) {
    DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(g_lock);
    // One hook serves all watched windows of a thread; a second would post each message twice.
    bool hooked = std::any_of(g_hooks.begin(), g_hooks.end(), [&](const ThreadHook& h) { return h.thread == thread; });
    if (!hooked) {
        HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, OnSentMessageReturned, nullptr, thread);
        if (!hook) {
            LV_LOG_LAST_ERROR("SetWindowsHookEx(WH_CALLWNDPROCRET)");
            return false;
        }
        g_hooks.push_back({thread, hook});
    }
    g_watched.push_back({window, thread});
    PostMessageA(window, kVisibilityMayHaveChanged, 0, 0);  // it may start out of sight
    return true;
}

void StopWatchingVisibility(HWND window) {
    DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(g_lock);
    g_watched.erase(std::remove_if(g_watched.begin(), g_watched.end(), [&](const Watched& w) { return w.window == window; }),
                    g_watched.end());
    // The hook goes with the thread's last watched window. It is found by the calling thread's id,
    // so a call from another thread would not remove it.
    bool stillWatching =
        std::any_of(g_watched.begin(), g_watched.end(), [&](const Watched& w) { return w.thread == thread; });
    if (stillWatching) return;
    for (auto it = g_hooks.begin(); it != g_hooks.end(); ++it) {
        if (it->thread != thread) continue;
        if (!UnhookWindowsHookEx(it->hook)) LV_LOG_LAST_ERROR("UnhookWindowsHookEx");
        g_hooks.erase(it);
        return;
    }
}

}  // namespace lvb
