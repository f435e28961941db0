#pragma once
// What a web wallpaper lets its user change: the properties its project.json declares
// under "general.properties", and the user's own values, kept per wallpaper in the run
// directory (never in the wallpaper's folder, which may be read-only or shared). The
// wallpaper's files are outside input: they are only read, as JSON, and nothing in them
// chooses where anything is written.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lv {

enum class PropertyKind { Slider, Bool, Color, Combo, TextInput, ReadOnly };

struct PropertyOption {
    std::string label;  // GBK
    nlohmann::json value;
};

struct UserProperty {
    std::string key;    // UTF-8, as in project.json
    PropertyKind kind = PropertyKind::ReadOnly;
    std::string label;  // GBK, lines split by '\n'
    double order = 0;
    nlohmann::json defaultValue;  // project.json's value, in the form the window shows
    nlohmann::json declaredValue;  // project.json's value as written (null when none)
    // Slider
    double minimum = 0, maximum = 100, step = 1;
    int precision = 0;  // digits after the point shown
    // Combo
    std::vector<PropertyOption> options;
    std::string condition;  // UTF-8, empty for none
};

struct WallpaperSettingsModel {
    std::string title;  // GBK; the folder name when project.json names none
    std::vector<UserProperty> properties;  // in their order
};

// Reads catalogRoot\folder\project.json; a missing or broken file gives no properties,
// a malformed property is shown as far as it can be; at most the first 100 by order.
WallpaperSettingsModel ReadWallpaperSettings(const std::string& catalogRoot, const std::string& folder);
bool DeclaresProperties(const std::string& catalogRoot, const std::string& folder);

// Label text from project.json (UTF-8): tags stripped, <br> a line break, the common
// entities decoded; empty when nothing plain is left.
std::string PlainLabel(const std::string& text);

// Whether a saved value can stand for a property (type, option and range).
bool ValueFits(const UserProperty& property, const nlohmann::json& value);
// The values a wallpaper shows: saved values that fit, the defaults for the rest.
// PageValue: what the page is handed for a property: the saved value that fits, else
// project.json's own value as written, so the page sees it in its declared type.
std::map<std::string, nlohmann::json> CurrentValues(const WallpaperSettingsModel& model,
                                                    const nlohmann::json& saved);
nlohmann::json DefaultPageValue(const UserProperty& property);

// The file of a wallpaper's saved values: run directory + "\WallpaperSettings\" + a name
// made of the folder name's safe characters, the rest escaped.
std::string SavedValuesPath(const std::string& folder);
std::string SavedValuesFileName(const std::string& folder);
// The saved values ({key: value}); an empty object when none or unreadable.
nlohmann::json ReadSavedValues(const std::string& folder);
bool WriteSavedValues(const std::string& folder, const nlohmann::json& values);

// Colours: project.json's "r g b" text (fractions, 0-255 numbers or #rrggbb) and back.
unsigned int ColourFromText(const std::string& text);  // ARGB, opaque
std::string ColourText(unsigned int argb);               // fractions "0.1 0.5 1"

}  // namespace lv
