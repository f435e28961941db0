#pragma once
// DevTools messages are JSON. What the browser sends is outside input, so it is read
// only through these accessors: a missing member, an item out of range or a value of
// another type reads as null, "", 0 or false, and nothing throws.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lvb {

using Json = nlohmann::json;

// A discarded value (is_discarded()) when the text is not strict JSON.
Json ParseJson(std::string_view text);
// Text from outside (a wallpaper's project.json) made fit for the JSON library without
// a recursive walk: bytes inside strings that are not UTF-8 become U+FFFD and numbers
// out of the double range become null, each noted once in mended ("bytes that are not
// UTF-8", "a number out of range"). depth is the deepest nesting of arrays and objects.
struct MendedJson {
    std::string text;
    size_t depth = 0;
    std::string mended;  // what was changed, "" when nothing was
};
MendedJson MendJsonText(std::string_view text);

// Compact text; bytes that are not UTF-8 inside strings become U+FFFD.
std::string DumpJson(const Json& value);

// Follows members by name from value; null when any of them is missing.
const Json& At(const Json& value, std::initializer_list<const char*> members);
const Json& ItemAt(const Json& array, size_t index);
std::string TextOf(const Json& value);
double NumberOf(const Json& value);
// Numbers outside the int range are clamped to it.
int IntegerOf(const Json& value);
bool FlagOf(const Json& value);

}  // namespace lvb
