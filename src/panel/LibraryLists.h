#pragma once
// The panel's two library lists filled from the library: the video list "超级列表框1"
// and the web wallpaper catalog "图标列表框EX1".
#include <string_view>

namespace lv {

namespace toolkit {
class IconList;
class ImageList;
class Label;
class ListBox;
}  // namespace toolkit

class PreviewDecoder;

// Rebuilds the video list from the video folder of the run directory; drops any
// selection and marker icon, which the callers restore.
void FillVideoList(toolkit::ListBox& videoList, std::string_view runDirectory);

// Lays out the icon list and adds one item per wallpaper folder: the preview picture
// (column 1, added to the image list), the title (2) and the folder name (3, never
// shown). The two labels only hold the fonts of the title and of the name. Items
// already there stay. With a decoder the pictures are decoded on its threads and each
// item shows its picture when it is ready; without one, here and now.
void FillWebCatalog(toolkit::IconList& webList, toolkit::ImageList& pictures, const toolkit::Label& titleFontHolder,
                    const toolkit::Label& nameFontHolder, std::string_view catalogRoot,
                    PreviewDecoder* decoder = nullptr);

}  // namespace lv
