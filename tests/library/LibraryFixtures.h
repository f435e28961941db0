#pragma once
// Folder trees for the library tests: a name ending in '\' is a folder, anything else a
// file with the given bytes. Names are GBK; wide names cover what GBK cannot hold.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace lvtest {

struct TreeEntry {
    std::string name;   // relative, GBK; ends with '\' for a folder
    std::string bytes;  // file content
    DWORD attributes = 0;
};

void MakeTree(const std::string& root, const std::vector<TreeEntry>& entries);

// Creates a file or folder (trailing L'\\') by its UTF-16 name under a GBK root.
bool MakeWideEntry(const std::string& root, const std::wstring& relative, const std::string& bytes = "");

// A symbolic link at link (file or folder) leading to an existing target, both Windows
// paths; made by the host's ln, as Wine keeps links as the host's own. False when it
// could not be made.
bool MakeSymbolicLink(const std::string& link, const std::string& target);

// A folder path longer than MAX_PATH below root, made with the \\?\ form; returns its
// ANSI form (which the ANSI functions cannot take).
std::string MakeDeepFolder(const std::string& root, size_t minimumLength);

// Removes a tree through the \\?\ wide form, so names longer than MAX_PATH or outside
// GBK go too.
void RemoveTreeWide(const std::string& root);

// Deterministic junk bytes, the same on every run for a seed.
std::string RandomBytes(size_t count, unsigned seed);

// count wallpaper folders under root, named by the printf pattern (one %d), each with
// the same preview.jpg.
void MakePreviewFolders(const std::string& root, int count, const char* namePattern, const std::string& jpeg);

// Image file bytes of a picture filled with one colour, encoded by GDI+ ("image/png",
// "image/jpeg"); GDI+ must be started. For 1080p previews, `detail` adds a gradient so
// the JPEG is of a realistic size.
std::string EncodeImage(int width, int height, COLORREF fill, const char* mimeType, bool detail = false);

// A temp folder that also removes what the ANSI functions cannot reach.
class WideTempDirectory : public TempDirectory {
public:
    ~WideTempDirectory() { RemoveTreeWide(path()); }
};

}  // namespace lvtest
