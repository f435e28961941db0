#pragma once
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

// The bytes of one of the program file's RCDATA resources; empty when there is none.
std::string ResourceBytes(int id);

}  // namespace lv
