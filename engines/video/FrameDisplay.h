#pragma once
// The engine's display window: a child filling a rectangle of the caller's window. It
// blits the newest picture 1:1 from its DIB section (already converted and scaled to the
// window, see PictureConverter) and paints black around it; WM_PAINT redraws the last one.
// Pictures arrive on a media thread and are drawn there.
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "PictureConverter.h"
#include "base/Handles.h"

namespace lv::video {

class FrameDisplay {
public:
    FrameDisplay() = default;
    ~FrameDisplay();
    FrameDisplay(const FrameDisplay&) = delete;
    FrameDisplay& operator=(const FrameDisplay&) = delete;

    bool Create(HWND parent, int x, int y, int width, int height);
    HWND window() const { return window_; }

    // Any thread: the size pictures are made for now, and how they fit it.
    SIZE ClientSize() const;
    Scaling scaling() const { return scaling_.load(); }
    void SetScaling(Scaling scaling);

    // Media thread: converts a frame for the window's size as it is now and shows it.
    bool Present(const SourcePicture& source);
    // Forgets the last picture and paints the window black.
    void Clear();

    // More windows showing the same pictures, each made for its own size: a video on
    // several monitors is decoded once. Creating thread: add gives an id (0 on failure),
    // remove destroys that window.
    int AddMirror(HWND parent, int x, int y, int width, int height);
    bool RemoveMirror(int id);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnSize(int width, int height);
    void DrawLocked(HDC dc, const RECT& client, bool withBorders);
    bool PresentOwn(const SourcePicture& source);
    // Media thread: the frame for every mirror.
    void PresentToMirrors(const SourcePicture& source);
    // A mirror as large as its source, with the same scaling, shows the source's own
    // picture: no conversion of its own.
    bool SharesSourcePicture() const;
    void ShowSourcePicture();

    HWND window_ = nullptr;
    std::atomic<LONG> clientWidth_{0};
    std::atomic<LONG> clientHeight_{0};
    std::atomic<Scaling> scaling_{Scaling::Fill};
    std::mutex lock_;
    Picture shown_;
    bool hasPicture_ = false;
    RECT lastPlacement_{};
    lv::UniqueDeleteDc memoryDc_;  // holds the shown picture's bitmap while it is blitted
    PictureConverter converter_;  // under lock_

    std::mutex mirrorsLock_;  // held while a mirror shows a frame and while one goes
    std::vector<std::pair<int, std::unique_ptr<FrameDisplay>>> mirrors_;
    int lastMirrorId_ = 0;
    FrameDisplay* source_ = nullptr;  // of a mirror: the display that owns it
};

}  // namespace lv::video
