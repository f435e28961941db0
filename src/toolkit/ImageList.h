#pragma once
// A list of pictures decoded from image-file bytes (PNG, JPEG, GIF, BMP: see
// picture/Decode.h). Each picture is kept scaled down to the size limit, the largest size it is
// drawn at, rather than at full size, so a thousand 1080p previews fit in a 32-bit process.
#include <windows.h>

#include <string_view>
#include <vector>

#include "picture/Dib.h"
#include "toolkit/Picture.h"

namespace lv::toolkit {

class ImageList {
public:
    ImageList() = default;
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Removes every picture; their numbers draw nothing from then on.
    void Clear();
    // Decodes the bytes and gives the new picture's index (from 0). Empty or non-image
    // bytes still get an index, whose picture draws as nothing.
    int Add(std::string_view imageFileBytes);
    // Gives the index of a new picture that draws nothing until SetPicture fills it: for
    // pictures decoded elsewhere (on another thread), added in the same order as Add would.
    int AddPending();
    // Gives the picture at an index its decoded pixels (an empty DIB: no picture).
    void SetPicture(int index, picture::Dib dib);
    // The picture number for an index; 0 for an index that is not in the list.
    int PictureAt(int index) const;
    int Count() const { return static_cast<int>(pictures_.size()); }

    // Largest size (96-DPI pixels) the pictures are drawn at; pictures added later are
    // kept just large enough to cover it. Default 160 x 160. With cropToBox the list's
    // pictures are only ever drawn filling a box of that size, so only the centre part
    // such a draw shows is kept.
    void SetPictureSizeLimit(int width, int height, bool cropToBox = false);
    // The limit in device pixels, as Add decodes to it.
    SIZE DevicePictureSizeLimit() const;
    bool cropsToBox() const { return cropToBox_; }

private:
    std::vector<int> pictures_;
    int limitWidth_ = 160;
    int limitHeight_ = 160;
    bool cropToBox_ = false;
};

}  // namespace lv::toolkit
