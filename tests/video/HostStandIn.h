#pragma once
// Windows standing in for the host window and its video surface "外形框2", a count of
// page clearings and a slider position: the player's outside actions, as the program
// gives them, with the real settings file. Real windows, so visibility is what Windows
// says it is.
#include <windows.h>

#include <string>

#include "video/VideoPlayer.h"

namespace lvtest {

struct HostStandIn final : lv::VideoPlayerActions {
    HostStandIn();
    ~HostStandIn();
    HWND host = nullptr;
    HWND videoSurface = nullptr;
    int clearWebPageCalls = 0;
    int sliderPosition = 100;  // as the panel's volume slider would show it

    void ShowVideoSurface() override;
    void ShowHostWindow() override;
    void ClearWebPage() override { ++clearWebPageCalls; }
    void WriteSetting(const char* key, const char* value) override;
    int VolumeSliderPosition() override { return sliderPosition; }
};

// Closes the message box with this caption when it appears (on another thread) and
// hands back its text; empty when none appeared within the time.
class MessageBoxCloser {
public:
    MessageBoxCloser(const char* caption, DWORD timeoutMs);
    ~MessageBoxCloser();
    std::string Text();  // waits for the watcher
    bool Finished() const { return !thread_ || WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }
    HWND OwnerSeen() const { return owner_; }
    bool TaskModalSeen() const { return disabledHost_; }

private:
    static DWORD WINAPI Watch(void* self);
    const char* caption_;
    DWORD timeoutMs_;
    HANDLE thread_ = nullptr;
    std::string text_;
    HWND owner_ = nullptr;
    bool disabledHost_ = false;
public:
    HWND watchDisabled = nullptr;  // a window expected to be disabled while the box is up
};

}  // namespace lvtest
