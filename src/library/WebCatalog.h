#pragma once
// The web wallpaper catalog: one entry per sub-folder of the catalog root, with the
// title and preview picture its project.json names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

// project.json is outside input; anything past this is not read (a cut file is no JSON
// and goes to the marker search, whose markers stand near the top of every real file).
constexpr size_t kProjectReadLimit = size_t{1} << 20;
// A preview larger than this is not read at all (no picture) rather than cut.
constexpr size_t kPreviewReadLimit = size_t{64} << 20;

// The page a wallpaper shows when its project.json names none.
constexpr char kDefaultPageName[] = "index.html";

// For a project.json that is not valid JSON: the values are found by these markers.
constexpr char kTitleMarker[] = "\"title\" : \"";
constexpr char kPreviewMarker[] = "\"preview\" : \"";
constexpr char kValueEndMarker[] = "\"";

// Names of the direct sub-folders, in the file system's order; names that begin with
// '.' are left out.
std::vector<std::string> ListSubfolders(std::string_view folder);

struct WebWallpaper {
    std::string folderName;    // the item's key, exactly as listed
    std::string title;         // the shown text
    std::string folderPath;    // the wallpaper's folder, with a trailing backslash
    std::string previewPath;   // the picture file; empty when the folder names none it may read
    std::string previewBytes;  // the picture file's bytes; empty or not an image gives no picture
    std::string pageName;      // the page, relative to the folder as project.json names it
    bool pageInside = true;    // false when pageName leaves the folder: it is refused
};

// What the catalog takes from project.json (UTF-8 text), in the program's code page:
// read as JSON, or by the markers when it is not valid JSON. Values that are missing or
// not texts are empty; pageName is kDefaultPageName when none is named.
struct ProjectFields {
    std::string title;
    std::string previewName;
    std::string pageName;
};
ProjectFields ReadProjectFields(std::string_view projectUtf8);

// Reads one wallpaper folder of the catalog root the way the catalog shows it: the title
// and the preview's path, and with readPreview also the preview's bytes. A project.json
// whose path the ANSI functions cannot take (MAX_PATH or longer) counts as missing.
WebWallpaper ReadWebWallpaper(std::string_view catalogRoot, std::string_view folderName, bool readPreview = true);
// The bytes of a preview file; empty when it is missing, unreadable, over the limit, its
// path MAX_PATH or longer, or reached through a link that leads out of the wallpaper's
// folder (the browser engine serves nothing from outside it either).
std::string ReadPreview(const std::string& folder, const std::string& path);

// True when a preview or page name from project.json stays inside the wallpaper's folder.
bool IsPreviewNameInsideFolder(std::string_view previewName);

// The page's path for "Catalog" and the log: catalog root + "\" + folder + "\" + the page,
// with the page's separators as backslashes.
std::string WebWallpaperPagePath(std::string_view catalogRoot, const WebWallpaper& wallpaper);
// The folder of such a path: the piece after the catalog root, or, for a path written
// under another root, the piece before the page's name; "" when there is none.
std::string CatalogFolderOf(const std::string& catalogRoot, const std::string& pagePath);

}  // namespace lv
