#pragma once
// The video wallpaper player. Placeholder until the video engine lands: the calls
// exist so the host window can make them in their order; they do nothing yet.
#include <windows.h>

#include <string>

namespace lv {

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Creates the engine instance whose display fills (x, y, width, height) of parent.
    virtual void Create(HWND parent, int x, int y, int width, int height) {}
    // Opens and plays a file; non-zero when the open was started.
    virtual int Open(const std::string& path) { return 0; }
    virtual void Close() {}
    virtual void Release() {}
};

}  // namespace lv
