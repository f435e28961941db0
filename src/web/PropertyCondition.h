#pragma once
// The "condition" of a wallpaper property: whether its row shows, given the other
// properties' values. Only the simple forms shared wallpapers use are understood
// (name.value, ==, !=, ===, !==, &&, ||, !, parentheses, numbers, quoted strings, true,
// false); the text is parsed here and never run as script. A condition in any other
// form, or naming a property that does not exist, lets the row show.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace lv {

// valueOf: the current value of a property by key, null when there is none.
using PropertyValueOf = std::function<const nlohmann::json*(const std::string& key)>;

bool ConditionShows(const std::string& condition, const PropertyValueOf& valueOf);

}  // namespace lv
