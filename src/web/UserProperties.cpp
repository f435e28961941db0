/*
 * Turns a wallpaper's project.json into a settings model and keeps the user's own values in a
 * separate JSON file. Reading goes from ReadProject through PropertiesOf to ReadProperty, which
 * fills one UserProperty according to its kind; malformed fields fall back to defaults instead of
 * failing the whole. Saved values are loaded unchecked and meet the model in CurrentValues, where
 * ValueFits decides between the saved value and the default. The colour functions at the end share
 * ParseColour with that check, so a text accepted there also converts. No state is held between
 * calls; files are read afresh.
 */
#include "web/UserProperties.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/FileBytes.h"
#include "base/Log.h"
#include "base/PropertyValue.h"
#include "base/RunDirectory.h"
#include "base/Text.h"
#include "settings/Settings.h"

namespace lv {
namespace {

using nlohmann::json;

constexpr size_t kMaxProjectBytes = 1u << 20;
constexpr size_t kMaxSavedBytes = 1u << 20;
constexpr char kSavedFolder[] = "WallpaperSettings";
// A window of more rows than this is no settings window; the rest are left out.
constexpr size_t kMaxProperties = 100;
// Longer names are cut and carry a hash of the whole, so every name fits a path.
constexpr size_t kMaxFileNameStem = 96;

// Accepts a JSON number or a text that is a number to its last character: "5" gives 5, while "5px"
// and "" give nothing. Infinities and NaN are refused, so later clamping and sorting can rely on
// finite values.
std::optional<double> NumberOf(const json& v) {
    if (v.is_number()) {
        double d = v.get<double>();
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0' && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// A field of the wrong type counts as missing and takes the fallback.
double NumberField(const json& declared, const char* name, double fallback) {
    auto it = declared.find(name);
    if (it == declared.end()) return fallback;
    return NumberOf(*it).value_or(fallback);
}

std::string TextField(const json& declared, const char* name) {
    auto it = declared.find(name);
    return it != declared.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Fractions keep six significant digits through %g, so 0.5 gives "0.5". Null, arrays and objects
// give an empty text.
std::string PlainText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v.get<double>());
        return text;
    }
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return "";
}

// On success rgb holds three numbers, and fractions tells whether they run from 0 to 1 or from 0
// to 255. On failure rgb may be partly overwritten, so callers must not use it.
bool ParseColour(const std::string& text, double rgb[3], bool& fractions) {
    if (text.size() == 7 && text[0] == '#') {
        for (int i = 0; i < 3; ++i) {
            std::string pair = text.substr(1 + 2 * i, 2);
            char* end = nullptr;
            rgb[i] = static_cast<double>(std::strtol(pair.c_str(), &end, 16));
            // strtol would accept a leading sign or space, as in "+f", so the first character is
            // checked by itself; *end catches a bad second one.
            if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
        }
        // Must not be guessed from the size of the numbers: #010101 gives 1 1 1, which would
        // otherwise read as white instead of nearly black.
        fractions = false;
        return true;
    }
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        char* end = nullptr;
        rgb[i] = std::strtod(p, &end);
        // The negated comparison also refuses NaN, which fails any ordering test.
        if (end == p || !(rgb[i] >= 0) || !std::isfinite(rgb[i])) return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return false;
    // Only the numbers tell the scales apart: "1 1 1" is taken as fractions, so white, but "1 1 2"
    // as nearly black on the 255 scale.
    fractions = rgb[0] <= 1 && rgb[1] <= 1 && rgb[2] <= 1;
    return true;
}

// The match is exact, so the caller passes the type in lower case. Unknown or missing types become
// ReadOnly, which shows a value but accepts no saved one.
PropertyKind KindOf(const std::string& type) {
    if (type == "slider") return PropertyKind::Slider;
    if (type == "bool") return PropertyKind::Bool;
    if (type == "color") return PropertyKind::Color;
    if (type == "combo") return PropertyKind::Combo;
    if (type == "textinput") return PropertyKind::TextInput;
    return PropertyKind::ReadOnly;
}

void ReadSlider(UserProperty& p, const json& declared, const json& value) {
    p.minimum = NumberField(declared, "min", 0);
    p.maximum = NumberField(declared, "max", 100);
    // std::clamp needs its bounds in order. A declared minimum of 200 without a maximum meets the
    // fallback of 100 and becomes the range 100 to 200.
    if (p.maximum < p.minimum) std::swap(p.minimum, p.maximum);
    p.step = NumberField(declared, "step", 1);
    if (!(p.step > 0)) p.step = 1;
    int precision = static_cast<int>(NumberField(declared, "precision", -1));
    auto fraction = declared.find("fraction");
    bool fractional = fraction != declared.end() && fraction->is_boolean() && fraction->get<bool>();
    if (precision < 0) {
        // As many digits as the step has; a fraction slider without a finer step shows two.
        precision = 0;
        // Counts digits until the scaled step is whole: 0.25 gives 0.25, 2.5, then 25, so 2
        // digits. The tolerance absorbs binary rounding, and the limit of 6 ends the loop for
        // steps such as 1/3.
        while (precision < 6 && std::fabs(p.step * std::pow(10.0, precision) - std::round(p.step * std::pow(10.0, precision))) > 1e-9)
            ++precision;
        if (fractional) precision = std::max(precision, 2);
    }
    p.precision = std::clamp(precision, 0, 6);
    // A missing or unusable value starts at the minimum, and one outside the range is pulled to
    // its nearer end.
    double v = NumberOf(value).value_or(p.minimum);
    p.defaultValue = std::clamp(v, p.minimum, p.maximum);
}

void ReadCombo(UserProperty& p, const json& declared, const json& value) {
    auto options = declared.find("options");
    if (options != declared.end() && options->is_array()) {
        for (const json& option : *options) {
            if (!option.is_object()) continue;
            auto v = option.find("value");
            // An option needs a value that is a text, number or boolean; others are dropped, since
            // nothing could be saved for them. One without a label shows its value instead.
            if (v == option.end() || !v->is_primitive() || v->is_null()) continue;
            std::string label = PlainLabel(TextField(option, "label"));
            if (label.empty()) label = PlainText(*v);
            p.options.push_back(PropertyOption{Utf8ToGbk(label), *v});
        }
    }
    // The default is not matched against the options. Without a usable value it is an empty text.
    p.defaultValue = value.is_primitive() && !value.is_null() ? value : json("");
}

// Returns false just for a declaration that is no object. Other defects are replaced by defaults,
// so a row still appears.
bool ReadProperty(const std::string& key, const json& declared, UserProperty& p) {
    if (!declared.is_object()) return false;
    p.key = key;
    p.kind = KindOf(lv::AsciiLower(TextField(declared, "type")));
    std::string label = PlainLabel(TextField(declared, "text"));
    p.label = Utf8ToGbk(label.empty() ? key : label);
    p.order = NumberField(declared, "order", 0);
    p.condition = TextField(declared, "condition");
    auto found = declared.find("value");
    const json value = found != declared.end() ? *found : json();
    // Kept beside defaultValue because the two can differ: a slider declared with the text "50"
    // gets the number 50 as its default but still hands the page "50". Arrays and objects leave it
    // null.
    if (value.is_primitive()) p.declaredValue = value;
    switch (p.kind) {
    case PropertyKind::Slider: ReadSlider(p, declared, value); break;
    case PropertyKind::Bool: p.defaultValue = lv::PropertyFlag(value); break;
    case PropertyKind::Color: {
        double rgb[3];
        bool fractions = true;
        std::string text = value.is_string() ? value.get<std::string>() : std::string();
        p.defaultValue = ParseColour(text, rgb, fractions) ? text : std::string("0 0 0");
        break;
    }
    case PropertyKind::Combo: ReadCombo(p, declared, value); break;
    case PropertyKind::TextInput: p.defaultValue = PlainText(value); break;
    case PropertyKind::ReadOnly: p.defaultValue = PlainText(value); break;
    }
    return true;
}

std::optional<json> ReadProject(const std::string& catalogRoot, const std::string& folder) {
    const std::string root = catalogRoot + "\\" + folder;
    // Asks for one byte more than the limit, so a file that is too large shows up as such instead
    // of being parsed cut off.
    std::optional<std::string> text = ReadFilePrefixInside(root, root + "\\project.json", kMaxProjectBytes + 1);
    if (!text || text->size() > kMaxProjectBytes) return std::nullopt;
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    json project = json::parse(*text, nullptr, false);
    if (project.is_discarded() || !project.is_object()) return std::nullopt;
    return project;
}

// The pointer reaches into project, which must outlive its use.
const json* PropertiesOf(const json& project) {
    auto general = project.find("general");
    if (general == project.end() || !general->is_object()) return nullptr;
    auto properties = general->find("properties");
    if (properties == general->end() || !properties->is_object()) return nullptr;
    return &*properties;
}

}  // namespace

// Works in one pass, so decoded characters are not read again: "&amp;lt;" becomes "&lt;", not "<".
// An unknown entity stays as written.
std::string PlainLabel(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '<') {
            size_t end = text.find('>', i);
            if (end == std::string::npos) break;  // a broken tag ends the label
            std::string tag = lv::AsciiLower(text.substr(i + 1, end - i - 1));
            // The character after "br" is checked so that "br/" and "br class=x" break the line,
            // but a tag such as "brand" does not.
            if (tag.rfind("br", 0) == 0 && (tag.size() == 2 || tag[2] == ' ' || tag[2] == '/')) out += '\n';
            i = end + 1;
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
            bool decoded = false;
            for (const auto& [entity, ch] : kEntities) {
                size_t length = std::char_traits<char>::length(entity);
                if (text.compare(i, length, entity) == 0) {
                    out += ch;
                    i += length;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        if (c == '\r' || c == '\t') c = ' ';
        out += c;
        ++i;
    }
    // No empty lines at either end, no label made of spaces only.
    size_t first = out.find_first_not_of(" \n");
    if (first == std::string::npos) return "";
    size_t last = out.find_last_not_of(" \n");
    return out.substr(first, last - first + 1);
}

WallpaperSettingsModel ReadWallpaperSettings(const std::string& catalogRoot, const std::string& folder) {
    WallpaperSettingsModel model;
    model.title = folder;
    std::optional<json> project = ReadProject(catalogRoot, folder);
    if (!project) return model;
    std::string title = PlainLabel(TextField(*project, "title"));
    if (!title.empty()) model.title = Utf8ToGbk(title);
    const json* properties = PropertiesOf(*project);
    if (!properties) return model;
    for (auto& [key, declared] : properties->items()) {
        UserProperty property;
        if (!key.empty() && ReadProperty(key, declared, property)) model.properties.push_back(std::move(property));
    }
    // The JSON object yields its keys in sorted order, and a stable sort keeps that for equal
    // orders, so rows do not jump between runs. It must come before the cut below, or the wrong
    // rows would be dropped.
    std::stable_sort(model.properties.begin(), model.properties.end(),
                     [](const UserProperty& a, const UserProperty& b) { return a.order < b.order; });
    if (model.properties.size() > kMaxProperties) {
        LV_LOG_WARN("%s declares %u properties: the first %u by order are shown", folder.c_str(),
                    static_cast<unsigned>(model.properties.size()), static_cast<unsigned>(kMaxProperties));
        model.properties.resize(kMaxProperties);
    }
    return model;
}

// Stops at the first usable declaration and builds no model, so it costs less than
// ReadWallpaperSettings.
bool DeclaresProperties(const std::string& catalogRoot, const std::string& folder) {
    std::optional<json> project = ReadProject(catalogRoot, folder);
    const json* properties = project ? PropertiesOf(*project) : nullptr;
    if (!properties) return false;
    for (auto& [key, declared] : properties->items()) {
        if (declared.is_object()) return true;
    }
    return false;
}

bool ValueFits(const UserProperty& p, const json& value) {
    switch (p.kind) {
    case PropertyKind::Slider: {
        if (!value.is_number()) return false;
        double v = value.get<double>();
        // A value at the end of the range may miss it by a rounding error, so a billionth of the
        // range is allowed: 1e-7 for 0 to 100.
        double slack = (p.maximum - p.minimum) * 1e-9;
        return std::isfinite(v) && v >= p.minimum - slack && v <= p.maximum + slack;
    }
    case PropertyKind::Bool: return value.is_boolean();
    case PropertyKind::Color: {
        double rgb[3];
        bool fractions = true;
        return value.is_string() && ParseColour(value.get<std::string>(), rgb, fractions);
    }
    case PropertyKind::Combo:
        // Without options to compare, a text or number passes. Otherwise the JSON type counts as
        // well: a saved "1" does not match an option of 1.
        if (p.options.empty()) return value.is_string() || value.is_number();
        return std::any_of(p.options.begin(), p.options.end(),
                           [&](const PropertyOption& option) { return option.value == value; });
    case PropertyKind::TextInput: return value.is_string();
    case PropertyKind::ReadOnly: return false;
    }
    return false;
}

// The model decides the keys: saved entries for properties it does not have are left out of the
// result.
std::map<std::string, json> CurrentValues(const WallpaperSettingsModel& model, const json& saved) {
    std::map<std::string, json> values;
    for (const UserProperty& p : model.properties) {
        auto it = saved.is_object() ? saved.find(p.key) : saved.end();
        bool fits = saved.is_object() && it != saved.end() && ValueFits(p, *it);
        values[p.key] = fits ? *it : p.defaultValue;
    }
    return values;
}

json DefaultPageValue(const UserProperty& property) {
    return property.declaredValue.is_null() ? property.defaultValue : property.declaredValue;
}

// Letters, digits, '-' and '_' stay in lower case and other characters become %XX, so "My Room"
// gives "my%20room.json". Separators and dots are escaped too, so the name cannot lead out of its
// folder. '%' itself is escaped, which keeps it distinct from an escape made here.
std::string SavedValuesFileName(const std::string& folder) {
    std::string stem;
    for (unsigned char c : folder) {
        if (std::isalnum(c) || c == '-' || c == '_') {
            stem += static_cast<char>(std::tolower(c));  // folder names differ not by case
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            stem += escaped;
        }
    }
    if (stem.size() > kMaxFileNameStem) {
        unsigned hash = 2166136261u;
        // Hashed in lower case, so two spellings of one folder still share a file. The tail brings
        // the longest stem to 96 + 9 = 105 characters.
        for (unsigned char c : lv::AsciiLower(folder)) hash = (hash ^ c) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08x", hash);
        stem = stem.substr(0, kMaxFileNameStem) + tail;
    }
    return stem + ".json";
}

std::string SavedValuesPath(const std::string& folder) {
    return RunDirectory() + "\\" + kSavedFolder + "\\" + SavedValuesFileName(folder);
}

// A missing or oversized file gives an empty object silently; broken JSON is logged as well.
// Values are not checked here, so callers pass them through CurrentValues.
json ReadSavedValues(const std::string& folder) {
    std::optional<std::string> text = ReadFilePrefix(SavedValuesPath(folder), kMaxSavedBytes + 1);
    if (!text || text->size() > kMaxSavedBytes) return json::object();
    json values = json::parse(*text, nullptr, false);
    if (values.is_discarded() || !values.is_object()) {
        LV_LOG_WARN("saved settings of %s are not a JSON object; the defaults apply", folder.c_str());
        return json::object();
    }
    return values;
}

bool WriteSavedValues(const std::string& folder, const json& values) {
    const std::string directory = RunDirectory() + "\\" + kSavedFolder;
    // A folder left from an earlier save is no failure.
    if (!CreateDirectoryA(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        LV_LOG_LAST_ERROR("CreateDirectory %s", directory.c_str());
        return false;
    }
    const std::string path = SavedValuesPath(folder);
    // The replace handler puts a substitute character for invalid UTF-8, where dump would
    // otherwise throw.
    if (!ReplaceFileWhole(path, values.dump(1, '\t', false, json::error_handler_t::replace))) {
        LV_LOG_ERROR("settings of %s not saved to %s", folder.c_str(), path.c_str());
        return false;
    }
    return true;
}

// Text that does not parse gives opaque black. "1 0.5 0" gives 255, 128 and 0, so 0xFFFF8000;
// numbers above 255 are clamped.
unsigned int ColourFromText(const std::string& text) {
    double rgb[3] = {0, 0, 0};
    bool fractions = true;
    if (!ParseColour(text, rgb, fractions)) return 0xFF000000u;
    unsigned int argb = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        double v = fractions ? rgb[i] * 255.0 : rgb[i];
        unsigned int byte = static_cast<unsigned int>(std::lround(std::clamp(v, 0.0, 255.0)));
        // Red goes to bit 16, green to 8 and blue to 0.
        argb |= byte << (16 - 8 * i);
    }
    return argb;
}

// Alpha is dropped. Four significant digits are enough to get the same byte back: 128 is written
// as 0.502, and 0.502 * 255 = 128.01 rounds to 128. No number exceeds 1, so ParseColour reads the
// text as fractions.
std::string ColourText(unsigned int argb) {
    std::string out;
    for (int i = 0; i < 3; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%.4g", ((argb >> (16 - 8 * i)) & 255u) / 255.0);
        out += (i ? " " : "") + std::string(number);
    }
    return out;
}

}  // namespace lv
