#pragma once
// Picture numbers name decoded pictures process-wide (0 is none), so a control can show
// a picture that an image list owns. A number whose picture is gone, or whose bytes were
// not an image, draws nothing.
#include <windows.h>

namespace lv::toolkit {

enum class PictureFit {
    Contain,  // whole picture inside the box, centred, aspect kept
    Cover,    // fills the box, aspect kept, the overflow cut off
    Stretch,  // fills the box exactly
};

// Size of the stored picture in pixels; {0, 0} for none.
SIZE PictureSize(int picture);
bool PictureExists(int picture);
// Draws with per-pixel alpha; false when there is nothing to draw.
bool DrawPicture(HDC dc, int picture, const RECT& box, PictureFit fit, BYTE opacity = 255);
// Draws the picture's shape (its alpha) in one colour: a mark that must stand out on a
// ground of its own colour.
bool DrawPictureInColour(HDC dc, int picture, const RECT& box, PictureFit fit, COLORREF colour);

}  // namespace lv::toolkit
