#pragma once
// How a wallpaper's project.json values read, the same in the program and in the browser
// bridge: both hand them to the page, and they must agree on what a value means.
#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

namespace lv {

inline std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A check box's value: true, a non-zero number, or the text "true" or "1".
inline bool PropertyFlag(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string text = AsciiLower(value.get<std::string>());
        return text == "true" || text == "1";
    }
    return false;
}

}  // namespace lv
