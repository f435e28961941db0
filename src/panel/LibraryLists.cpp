#include "panel/LibraryLists.h"

#include <windows.h>

#include "library/PreviewDecoder.h"
#include "library/VideoList.h"
#include "library/WebCatalog.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/Picture.h"

namespace lv {

void FillVideoList(toolkit::ListBox& videoList, std::string_view runDirectory) {
    const std::vector<VideoFile> files = ListVideoFileEntries(runDirectory);
    // One repaint for the whole fill instead of one per added item. Turning redraw back
    // on also shows the window, so a hidden list is left alone.
    HWND window = videoList.hwnd();
    const bool visible = window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    if (visible) SendMessageA(window, WM_SETREDRAW, FALSE, 0);
    videoList.RemoveAll();
    for (const VideoFile& file : files) videoList.AddItem(file.reachableName, file.shownName);
    if (visible) {
        SendMessageA(window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
}

namespace {

constexpr int kPictureKind = 5;
constexpr int kTextKind = 0;
constexpr int kCentredAtTop = 3;
// Drawn over the lower part of the preview, on the list's dark veil.
constexpr COLORREF kTitleColour = RGB(255, 255, 255);
constexpr int kPictureSide = 150;

void LayOutCatalogItems(toolkit::IconList& webList, const toolkit::Label& titleFontHolder,
                        const toolkit::Label& nameFontHolder) {
    webList.AddElement(kPictureKind, 5, 5, kPictureSide, kPictureSide, false);
    webList.AddElement(kTextKind, 5, 130, 150, 40, false, kCentredAtTop, titleFontHolder.font(), kTitleColour);
    webList.AddElement(kTextKind, 0, 0, 0, 0, false, kCentredAtTop, nameFontHolder.font());
}

// The picture number for the item, or 0 (no picture) when the bytes were no image.
int AddPreview(toolkit::ImageList& pictures, std::string_view bytes) {
    const int picture = pictures.PictureAt(pictures.Add(bytes));
    return toolkit::PictureSize(picture).cx > 0 ? picture : 0;
}

// Hands the decoder's results to the list and orders its queue by what the list shows.
void ConnectDecoder(PreviewDecoder& decoder, toolkit::IconList& webList, toolkit::ImageList& pictures) {
    decoder.SetPictureBox(pictures.DevicePictureSizeLimit(), pictures.cropsToBox());
    decoder.onDecoded = [&webList, &pictures](PreviewDecoder::Decoded& decoded) {
        const bool shows = static_cast<bool>(decoded.dib);
        pictures.SetPicture(decoded.pictureIndex, std::move(decoded.dib));
        webList.SetItemPicture(decoded.item, 1, shows ? pictures.PictureAt(decoded.pictureIndex) : 0, true);
    };
    webList.onItemsInViewChanged = [&decoder](int first, int last) { decoder.PutFirst(first, last); };
}

}  // namespace

void FillWebCatalog(toolkit::IconList& webList, toolkit::ImageList& pictures, const toolkit::Label& titleFontHolder,
                    const toolkit::Label& nameFontHolder, std::string_view catalogRoot, PreviewDecoder* decoder) {
    LayOutCatalogItems(webList, titleFontHolder, nameFontHolder);
    // Previews are kept only as large as their cell, and only the part the cell shows.
    pictures.SetPictureSizeLimit(kPictureSide, kPictureSide, true);
    if (decoder) ConnectDecoder(*decoder, webList, pictures);
    for (const std::string& folderName : ListSubfolders(catalogRoot)) {
        const int item = webList.AddItem();
        WebWallpaper wallpaper = ReadWebWallpaper(catalogRoot, folderName, decoder == nullptr);
        webList.SetItemText(item, 2, wallpaper.title, true);
        if (!decoder) {
            webList.SetItemPicture(item, 1, AddPreview(pictures, wallpaper.previewBytes), true);
        } else if (const int index = pictures.AddPending(); !wallpaper.previewPath.empty()) {
            decoder->Add(item, index, std::move(wallpaper.folderPath), std::move(wallpaper.previewPath));
        }
        webList.SetItemText(item, 3, folderName, true);
    }
    if (decoder) {
        const auto [first, last] = webList.ItemsInView();
        decoder->PutFirst(first, last);
        decoder->Start();
    }
    webList.Refresh();
}

}  // namespace lv
