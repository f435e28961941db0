#pragma once
#include <string>

namespace lv {

// The folder of the program file, without a trailing backslash (ANSI, GBK).
// Every path of the program is built from it; the current directory is never used.
const std::string& RunDirectory();

}  // namespace lv
