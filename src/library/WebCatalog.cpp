#include "library/WebCatalog.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/Text.h"
#include "library/FileBytes.h"
#include "library/TextExtract.h"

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

namespace {

std::string ReadPreview(const std::string& path) {
    std::optional<std::string> bytes = ReadFilePrefix(path, kPreviewReadLimit + 1);
    if (!bytes || bytes->size() > kPreviewReadLimit) return {};
    return std::move(*bytes);
}

}  // namespace

WebWallpaper ReadWebWallpaper(std::string_view catalogRoot, std::string_view folderName) {
    WebWallpaper wallpaper;
    wallpaper.folderName = folderName;
    const std::string folder = std::string(catalogRoot) + "\\" + std::string(folderName) + "\\";
    const std::string projectPath = folder + "project.json";
    if (GetFileAttributesA(projectPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // One that cannot be read counts as empty: empty title, no picture.
        const std::string project = Utf8ToAnsi(ReadFilePrefix(projectPath, kProjectReadLimit).value_or(""));
        wallpaper.title = ExtractBetween(project, kTitleMarker, kValueEndMarker);
        const std::string previewName = ExtractBetween(project, kPreviewMarker, kValueEndMarker);
        if (IsPreviewNameInsideFolder(previewName)) wallpaper.previewBytes = ReadPreview(folder + previewName);
    } else {
        wallpaper.title = folderName;
        wallpaper.previewBytes = ReadPreview(folder + "preview.jpg");
    }
    return wallpaper;
}

}  // namespace lv
