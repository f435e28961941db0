#include "RunDirectory.h"

#include <windows.h>

#include "Text.h"

namespace lv {

const std::string& RunDirectory() {
    static const std::string directory = [] {
        std::string path(MAX_PATH, '\0');
        for (;;) {
            DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (n == 0) return std::string();
            if (n < path.size()) { path.resize(n); break; }
            path.resize(path.size() * 2);
        }
        // Character-wise: a GBK trail byte can equal a backslash.
        std::string_view name = LastPiece(path, "\\");
        size_t folderLength = path.size() - name.size();
        return folderLength == 0 ? std::string() : path.substr(0, folderLength - 1);
    }();
    return directory;
}

}  // namespace lv
