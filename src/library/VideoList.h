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

// True when a file of this name would be listed (its name matches one of the patterns).
bool IsVideoFileName(std::string_view fileName);

// One file of the video folder: the name the ANSI functions reach it by (its own, or its
// short name when the code page cannot hold its own) and its real name, to show.
struct VideoFile {
    std::string reachableName;
    std::wstring shownName;
};

// The files of the video list for this run directory: one listing per pattern,
// directories skipped, no sorting, doubles kept.
std::vector<VideoFile> ListVideoFileEntries(std::string_view runDirectory);
// Their reachable names: the item texts of the list.
std::vector<std::string> ListVideoFiles(std::string_view runDirectory);

}  // namespace lv
