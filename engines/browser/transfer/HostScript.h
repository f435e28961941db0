#pragma once
// The script interface that shared web wallpapers expect from their host: the user
// properties declared in the wallpaper's project.json, the frame cap, pause and resume,
// and sound levels. Our script is added to every document before the page's own
// scripts; the bridge then only sends to it. Nothing in it lets a page reach the
// program, and it reads nothing but what the bridge hands it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "AudioLevels.h"

namespace lvb {

// project.json is small; anything larger is not one.
constexpr size_t kMaxProjectBytes = 1u << 20;
// Deeper nesting than any real project.json has.
constexpr size_t kMaxProjectNesting = 256;

struct WallpaperProject {
    // Every user property by its key, each {type, value, ...} as declared, with the
    // value in the form pages expect for its type.
    nlohmann::json userProperties = nlohmann::json::object();
    bool supportsAudio = false;
};

// The text of project.json (UTF-8); a missing, broken, too large, too deeply nested or
// property-less file gives the empty project (logged). Strings that are not UTF-8 and
// numbers out of range are read as U+FFFD and null (logged), the rest is kept.
WallpaperProject ParseWallpaperProject(std::string_view text);

// The source added to every new document, carrying what the host gives this one: the
// properties, the frame cap, and whether the wallpaper stands aside as it starts. Only
// documents of the site (host name) get the properties and the sound levels. Of several
// registrations, the highest generation's data wins.
std::string HostScriptSource(const std::string& site, const WallpaperProject& project, int framesPerSecond,
                             bool paused, uint64_t generation);

// A page property (as in userProperties) with the user's value in its place, in the
// form pages expect for its type.
nlohmann::json WithUserValue(const nlohmann::json& property, const nlohmann::json& value);

// Expressions evaluated in the page's main frame.
std::string SetPausedExpression(bool paused);
// The page hears one changed property.
std::string UserPropertyExpression(const std::string& key, const nlohmann::json& property);
std::string AudioLevelsExpression(const AudioLevels& levels);

}  // namespace lvb
