/*
 * Pumps the thread's messages until the caller's window handle, watched by reference, becomes
 * null.
 */
#include "panel/ModalLoop.h"

#include "toolkit/Focus.h"

namespace lv::panel {

void RunModalLoop(const HWND& window, const std::function<bool(const MSG&)>& takeKey, HANDLE signal,
                  const std::function<void()>& onSignal) {
    MSG msg;
    while (window) {
        // MWMO_INPUTAVAILABLE also wakes for messages already seen but left in the queue; without
        // it the wait could sleep on them.
        DWORD woke = MsgWaitForMultipleObjectsEx(signal ? 1 : 0, &signal, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (signal && woke == WAIT_OBJECT_0) {
            if (onSignal) onSignal();
            continue;
        }
        while (window && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PeekMessageA has removed the quit, so it is posted again.
                PostQuitMessage(static_cast<int>(msg.wParam));
                if (window) DestroyWindow(window);
                return;
            }
            if (msg.message == WM_KEYDOWN && takeKey && takeKey(msg)) continue;
            if (toolkit::HandleFocusKey(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

}  // namespace lv::panel
