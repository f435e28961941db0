#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lv {

// At most the first `limit` bytes of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFilePrefix(std::string_view path, size_t limit);

// As ReadFilePrefix, for a file that must lie inside folder once every link on its way
// is followed (symbolic links, junctions): nullopt when it leads out of the folder, as
// the browser engine refuses to serve it.
std::optional<std::string> ReadFilePrefixInside(std::string_view folder, std::string_view path, size_t limit);

// Whether an open file lies inside an open folder once every link on the way is
// followed (symbolic links, junctions). False when either's final path cannot be read:
// what cannot be placed counts as outside.
bool FileLiesInside(HANDLE folder, HANDLE file);

// The bytes of one of the program file's RCDATA resources; empty when there is none.
std::string ResourceBytes(int id);

}  // namespace lv
