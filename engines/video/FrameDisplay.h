#pragma once
// The engine's display window: a child filling a rectangle of the caller's window. It
// shows the newest frame fitted to the window (aspect ratio kept, black around it).
// Frames arrive on the media thread and are drawn there; WM_PAINT redraws the last one.
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "FrameConvert.h"

namespace lv::video {

enum class PixelLayout { I420, YV12, Bgra32 };

struct FrameFormat {
    PixelLayout layout = PixelLayout::I420;
    int width = 0;
    int height = 0;
    int stride = 0;        // bytes per row of the first plane
    int chromaStride = 0;  // bytes per row of each chroma plane
    bool bottomUp = false; // RGB DIBs with positive height
};

class FrameDisplay {
public:
    FrameDisplay() = default;
    ~FrameDisplay();
    FrameDisplay(const FrameDisplay&) = delete;
    FrameDisplay& operator=(const FrameDisplay&) = delete;

    bool Create(HWND parent, int x, int y, int width, int height);
    HWND window() const { return window_; }

    // Media thread: converts, scales and draws one frame. False when the data is short.
    bool Present(const FrameFormat& format, const uint8_t* data, size_t size);
    // Forgets the last frame and paints the window black.
    void Clear();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    // Fitted picture rectangle inside the client area.
    static RECT FitRect(int clientWidth, int clientHeight, int videoWidth, int videoHeight);
    void DrawLocked(HDC dc, bool withBorders);

    HWND window_ = nullptr;
    std::mutex lock_;
    FrameScaler scaler_;
    std::vector<uint8_t> pixels_;  // BGRA of the fitted rectangle, top-down
    RECT picture_{};
    RECT drawnClient_{};
    bool hasFrame_ = false;
};

}  // namespace lv::video
