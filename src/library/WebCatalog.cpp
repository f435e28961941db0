/*
 * Turns the sub-folders of a catalog root into WebWallpaper records and maps between such a folder
 * and the path of its page. ReadWebWallpaper reads project.json, lets ReadProjectFields pull out
 * the title and names, tests those names with IsPreviewNameInsideFolder and then loads the picture
 * through ReadPreview. The functions share no state, so they can be called in any order. Text from
 * project.json is converted to the ANSI code page first, which is why names are walked character
 * by character instead of byte by byte.
 */
#include "library/WebCatalog.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include "base/Handles.h"
#include "base/Text.h"
#include "base/FileBytes.h"
#include "library/TextExtract.h"

namespace lv {

std::vector<std::string> ListSubfolders(std::string_view folder) {
    std::string pattern(folder);
    // An empty last piece means the folder already ends with a backslash: "D:\web" gets "\*.*"
    // added, "D:\web\" only "*.*".
    const bool endsWithBackslash = !pattern.empty() && LastPiece(pattern, "\\").empty();
    if (!endsWithBackslash) pattern += '\\';
    pattern += "*.*";
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA(pattern.c_str(), &entry));
    if (!find) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // Also drops the "." and ".." entries that Windows lists in a folder.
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
    // Runs one step past the last character so that the final piece is tested too: in "a\.." the
    // ".." is only compared when i equals the size. Whole pieces are compared, so "a..b" passes.
    for (size_t i = 0; i <= name.size(); i += (i < name.size() ? GbkCharLength(name, i) : 1)) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (name.substr(start, i - start) == "..") return false;
            start = i + 1;
        }
    }
    return true;
}

namespace {
// The ANSI functions take no path of MAX_PATH characters or more (the program does not
// declare itself long-path aware): such a file is not tried, on any system.
bool AnsiReachable(const std::string& path) { return path.size() < MAX_PATH; }
}  // namespace

std::string ReadPreview(const std::string& folder, const std::string& path) {
    if (path.empty() || !AnsiReachable(path)) return {};
    // The extra byte tells a file of exactly the limit, which is accepted, from a longer one,
    // which is refused.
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
    // With exceptions turned off, bad input gives a discarded value. Valid JSON that is not an
    // object, such as [1], goes to the marker search as well.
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
    if (AnsiReachable(projectPath) && GetFileAttributesA(projectPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // One that cannot be read counts as empty: no title, no picture.
        const ProjectFields fields = ReadProjectFields(ReadFilePrefix(projectPath, kProjectReadLimit).value_or(""));
        wallpaper.title = fields.title;
        // A refused or empty name leaves previewPath empty, and ReadPreview then returns without
        // touching the disk.
        if (IsPreviewNameInsideFolder(fields.previewName)) wallpaper.previewPath = folder + fields.previewName;
        wallpaper.pageName = fields.pageName;
        // The name is kept even when it leads out of the folder; pageInside carries the verdict,
        // and WebWallpaperPagePath does not look at it.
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
    // With root "C:\web", "C:\web\sea\sub\a.html" leaves "sea\sub\a.html" and gives "sea". The
    // comparison is case-sensitive.
    if (rest.size() > prefix.size() && rest.substr(0, prefix.size()) == prefix) {
        rest.remove_prefix(prefix.size());
        const size_t end = FindCharWise(rest, "\\");
        return end == std::string_view::npos ? std::string() : std::string(rest.substr(0, end));
    }
    // Under another root, "D:\old\sea\index.html" loses its last piece and that piece's backslash,
    // and the last piece of "D:\old\sea" is "sea".
    const std::string_view fileName = LastPiece(rest, "\\");
    if (fileName.size() == rest.size()) return {};  // fewer than two pieces
    rest.remove_suffix(fileName.size() + 1);
    return std::string(LastPiece(rest, "\\"));
}

}  // namespace lv
