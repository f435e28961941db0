#pragma once
// The video library: the files of run directory\dongtai that match the fixed pattern
// table, grouped by pattern in table order.
#include <string>
#include <string_view>
#include <vector>

namespace lv {

// The 85 wildcard patterns, ';'-separated. Their order fixes the order of the list.
extern const char kVideoPatternTable[];

std::vector<std::string> VideoPatterns();

// The item texts of the video list for this run directory: one ANSI listing per
// pattern, directories skipped, no sorting, doubles kept.
std::vector<std::string> ListVideoFiles(std::string_view runDirectory);

}  // namespace lv
