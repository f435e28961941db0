#pragma once
// Shows a picture fitted to the box; an animated GIF plays by its frame delays and the
// box reports the frame shown and the number of frames. The box has its own opacity,
// 0 to 255, over its parent's ground; an empty picture clears it.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "toolkit/Control.h"

namespace lv::picture {
class MemoryImage;
struct Dib;
}  // namespace lv::picture

namespace lv::toolkit {

class PictureBox : public Control<PictureBox> {
public:
    static constexpr const char* kClassName = "Lumivane.PictureBox";

    PictureBox();
    ~PictureBox();

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height);
    // Bytes of an image file; empty (or not an image) clears the box.
    void SetPicture(std::string_view imageFileBytes);
    void ClearPicture() { SetPicture({}); }
    // Frame now shown, from 1; 0 when there is no picture.
    int currentFrame() const { return frame_; }
    int frameCount() const { return frameCount_; }
    void SetOpacity(int opacity);
    int opacity() const { return opacity_; }
    // The box's own ground, drawn under the picture (COLORREF).
    void SetGround(COLORREF ground);

    // Raised each time a new frame is shown, with its number.
    std::function<void(int frame)> onFrameShown;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnPaint();
    void ShowFrame(int frame);
    void ScheduleNext();
    void RenderFrame();
    void DrawContent(HDC dc, const RECT& client);

    std::unique_ptr<picture::MemoryImage> image_;
    std::unique_ptr<picture::Dib> rendered_;
    std::vector<int> delaysMs_;
    int frame_ = 0;
    int frameCount_ = 0;
    int loopsLeft_ = 0;  // 0 forever
    DWORD frameDue_ = 0;  // tick count at which the frame now shown was due
    int opacity_ = 255;
    COLORREF ground_ = RGB(24, 26, 31);
};

}  // namespace lv::toolkit
