#include "library/WebCatalog.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include "base/Handles.h"
#include "base/Text.h"
#include "base/FileBytes.h"
#include "library/PreviewDecoder.h"
#include "library/TextExtract.h"
#include "toolkit/IconList.h"
#include "toolkit/ImageList.h"
#include "toolkit/Label.h"
#include "toolkit/Picture.h"

namespace lv {

std::vector<std::string> ListSubfolders(std::string_view folder) {
    std::string pattern(folder);
    const bool endsWithBackslash = !pattern.empty() && LastPiece(pattern, "\\").empty();
    if (!endsWithBackslash) pattern += '\\';
    pattern += "*.*";
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA(pattern.c_str(), &entry));
    if (!find) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (entry.cFileName[0] == '.' || entry.cFileName[0] == '\0') continue;
        names.emplace_back(entry.cFileName);
    } while (FindNextFileA(find.get(), &entry));
    return names;
}

bool IsPreviewNameInsideFolder(std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
    // A colon would name a drive or an alternate data stream.
    if (FindCharWise(name, ":") != std::string_view::npos) return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); i += (i < name.size() ? GbkCharLength(name, i) : 1)) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (name.substr(start, i - start) == "..") return false;
            start = i + 1;
        }
    }
    return true;
}

std::string ReadPreview(const std::string& folder, const std::string& path) {
    if (path.empty()) return {};
    std::optional<std::string> bytes = ReadFilePrefixInside(folder, path, kPreviewReadLimit + 1);
    if (!bytes || bytes->size() > kPreviewReadLimit) return {};
    return std::move(*bytes);
}

namespace {

// A text value of the top-level object, converted; "" when missing or not a text.
std::string TextMember(const nlohmann::json& root, const char* key) {
    auto it = root.find(key);
    return it != root.end() && it->is_string() ? Utf8ToAnsi(it->get_ref<const std::string&>()) : std::string();
}

}  // namespace

ProjectFields ReadProjectFields(std::string_view projectUtf8) {
    ProjectFields fields;
    const nlohmann::json root = nlohmann::json::parse(projectUtf8, nullptr, false);
    if (!root.is_discarded() && root.is_object()) {
        fields.title = TextMember(root, "title");
        fields.previewName = TextMember(root, "preview");
        fields.pageName = TextMember(root, "file");
    } else {
        // Files that are no JSON keep the titles they always had.
        const std::string project = Utf8ToAnsi(projectUtf8);
        fields.title = ExtractBetween(project, kTitleMarker, kValueEndMarker);
        fields.previewName = ExtractBetween(project, kPreviewMarker, kValueEndMarker);
    }
    if (fields.pageName.empty()) fields.pageName = kDefaultPageName;
    return fields;
}

WebWallpaper ReadWebWallpaper(std::string_view catalogRoot, std::string_view folderName, bool readPreview) {
    WebWallpaper wallpaper;
    wallpaper.folderName = folderName;
    wallpaper.pageName = kDefaultPageName;
    const std::string folder = std::string(catalogRoot) + "\\" + std::string(folderName) + "\\";
    const std::string projectPath = folder + "project.json";
    if (GetFileAttributesA(projectPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // One that cannot be read counts as empty: no title, no picture.
        const ProjectFields fields = ReadProjectFields(ReadFilePrefix(projectPath, kProjectReadLimit).value_or(""));
        wallpaper.title = fields.title;
        if (IsPreviewNameInsideFolder(fields.previewName)) wallpaper.previewPath = folder + fields.previewName;
        wallpaper.pageName = fields.pageName;
        wallpaper.pageInside = IsPreviewNameInsideFolder(fields.pageName);
    } else {
        wallpaper.previewPath = folder + "preview.jpg";
    }
    if (wallpaper.title.empty()) wallpaper.title = folderName;
    wallpaper.folderPath = folder;
    if (readPreview) wallpaper.previewBytes = ReadPreview(folder, wallpaper.previewPath);
    return wallpaper;
}

std::string WebWallpaperPagePath(std::string_view catalogRoot, const WebWallpaper& wallpaper) {
    std::string page = wallpaper.pageName;
    // Character-wise: a GBK trail byte can be a slash.
    for (size_t i = 0; i < page.size(); i += GbkCharLength(page, i)) {
        if (page[i] == '/') page[i] = '\\';
    }
    return std::string(catalogRoot) + "\\" + wallpaper.folderName + "\\" + page;
}

std::string CatalogFolderOf(const std::string& catalogRoot, const std::string& pagePath) {
    std::string_view rest(pagePath);
    const std::string prefix = catalogRoot + "\\";
    if (rest.size() > prefix.size() && rest.substr(0, prefix.size()) == prefix) {
        rest.remove_prefix(prefix.size());
        const size_t end = FindCharWise(rest, "\\");
        return end == std::string_view::npos ? std::string() : std::string(rest.substr(0, end));
    }
    const std::string_view fileName = LastPiece(rest, "\\");
    if (fileName.size() == rest.size()) return {};  // fewer than two pieces
    rest.remove_suffix(fileName.size() + 1);
    return std::string(LastPiece(rest, "\\"));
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
