#pragma once
// The video library: the files of run directory\dongtai that match the fixed pattern
// table, grouped by pattern in table order.
#include <string>
#include <string_view>
#include <vector>

namespace lv {

namespace toolkit { class ListBox; }

// The 85 wildcard patterns, ';'-separated. Their order fixes the order of the list.
extern const char kVideoPatternTable[];

std::vector<std::string> VideoPatterns();

// True when a file of this name would be listed (its name matches one of the patterns).
bool IsVideoFileName(std::string_view fileName);

// The item texts of the video list for this run directory: one ANSI listing per
// pattern, directories skipped, no sorting, doubles kept.
std::vector<std::string> ListVideoFiles(std::string_view runDirectory);

// Rebuilds the video list "超级列表框1" from the video folder; drops any selection and
// marker icon, which the callers restore.
void FillVideoList(toolkit::ListBox& videoList, std::string_view runDirectory);

}  // namespace lv
