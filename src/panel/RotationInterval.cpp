/*
 * Reads leading digits only: "90x" gives 90, "0" gives 1.
 */
#include <algorithm>

#include "panel/Rotation.h"

namespace lv::panel {

std::optional<int> RotationMinutes(std::string_view content) {
    if (content.empty() || content[0] < '0' || content[0] > '9') return std::nullopt;
    int minutes = 0;
    for (char c : content) {
        if (c < '0' || c > '9') break;
        // Holding at 14400 keeps a long run of digits from overflowing int.
        minutes = std::min(minutes * 10 + (c - '0'), kMaximumRotationMinutes * 10);
    }
    return std::clamp(minutes, kMinimumRotationMinutes, kMaximumRotationMinutes);
}

}  // namespace lv::panel
