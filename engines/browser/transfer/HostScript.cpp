#include "HostScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Json.h"
#include "base/Log.h"
#include "base/PropertyValue.h"

namespace lvb {

namespace {

using nlohmann::json;

// Runs first in every document. The properties come once the page has loaded (after its
// own load handlers, by a zero timeout), so a page that measures its pictures in its
// handler finds them laid out; a listener assigned after that gets them at the moment it
// is assigned, through the accessor below. A registration may outlive its wallpaper for
// a moment (its removal is ordered after the next navigation): every registration's
// script offers its data to the first one, and the newest generation's data is what the
// page gets. Only the wallpaper's own pages get its properties and the sound: a document
// of any other origin (a page the wallpaper navigated to) gets an empty object and no
// levels. The bridge's entry is a frozen, non-writable value: a page can neither replace
// it nor reach anything through it, it only receives.
const char kScript[] = R"JS((function () {
  'use strict';
  var offered = JSON.parse(@DATA@);
  var existing = Object.getOwnPropertyDescriptor(window, '__lumivaneHost');
  if (existing) { existing.value.offer(offered); return; }
  var host = offered;
  var topLevel = window === window.top;
  var paused = null;
  var loaded = false;
  var deliveredTo = null;
  var assigned;
  var audioListeners = [];
  var defer = window.setTimeout.bind(window);
  function report(error) { defer(function () { throw error; }, 0); }
  // A page's own top-level let or const of the name shadows the window's property.
  function listener() {
    try { return typeof wallpaperPropertyListener === 'undefined' ? null : wallpaperPropertyListener; }
    catch (e) { report(e); return null; }
  }
  function call(target, name, argument) {
    try {
      if (target && typeof target[name] === 'function') target[name](argument);
    } catch (e) { report(e); }
  }
  function ours() { return topLevel && host.site !== '' && location.host === host.site; }
  function deliver(page) {
    if (!loaded || !topLevel || !page || page === deliveredTo) return;
    deliveredTo = page;
    call(page, 'applyUserProperties', ours() ? host.properties : {});
    call(page, 'applyGeneralProperties', { fps: host.fps });
    if (paused === null ? host.paused : paused) call(page, 'setPaused', true);
  }
  // Configurable, so that a page's own var, let, const or function of the name still works.
  if (topLevel) {
    Object.defineProperty(window, 'wallpaperPropertyListener', {
      configurable: true, enumerable: true,
      get: function () { return assigned; },
      set: function (value) { assigned = value; deliver(value); }
    });
  }
  window.addEventListener('load', function () {
    defer(function () { loaded = true; deliver(listener()); }, 0);
  });

  function ignore() {}
  var api = {
    wallpaperRegisterAudioListener: function (callback) {
      if (typeof callback === 'function' && audioListeners.indexOf(callback) < 0) audioListeners.push(callback);
    },
    // No files are ever handed to a page: the callback is never called.
    wallpaperRequestRandomFileForProperty: ignore,
    wallpaperRegisterMediaStatusListener: ignore,
    wallpaperRegisterMediaPropertiesListener: ignore,
    wallpaperRegisterMediaThumbnailListener: ignore,
    wallpaperRegisterMediaPlaybackListener: ignore,
    wallpaperRegisterMediaTimelineListener: ignore
  };
  Object.keys(api).forEach(function (name) { window[name] = api[name]; });

  Object.defineProperty(window, '__lumivaneHost', { value: Object.freeze({
    offer: function (data) {
      if (!loaded && data && data.generation > host.generation) host = data;
    },
    paused: function (value) {
      paused = value;
      if (topLevel && deliveredTo) call(listener(), 'setPaused', value);
    },
    // One property the user changed: the page hears just that key.
    apply: function (key, property) {
      if (!ours()) return;
      var own = function (target) {
        Object.defineProperty(target, key, { value: property, enumerable: true, writable: true, configurable: true });
        return target;
      };
      // A listener assigned later gets it with the rest.
      own(host.properties);
      if (deliveredTo) call(listener(), 'applyUserProperties', own({}));
    },
    levels: function (values) {
      if (!ours()) return;
      audioListeners.slice().forEach(function (callback) {
        try { callback(values.slice()); } catch (e) { report(e); }
      });
    }
  }) });
})();
)JS";

std::string TypeOf(const json& property) {
    auto it = property.find("type");
    return it != property.end() && it->is_string() ? lv::AsciiLower(it->get<std::string>()) : std::string();
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Up to three numbers of a colour text: "0.1 0.5 1", "25, 128, 255" or "#1980ff".
bool ParseColour(const std::string& text, double rgb[3]) {
    if (!text.empty() && text[0] == '#' && text.size() == 7) {
        for (int i = 0; i < 3; ++i) {
            char* end = nullptr;
            std::string pair = text.substr(1 + 2 * i, 2);
            long v = std::strtol(pair.c_str(), &end, 16);
            if (*end) return false;
            rgb[i] = v;
        }
        return true;
    }
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        char* end = nullptr;
        rgb[i] = std::strtod(p, &end);
        if (end == p || !(rgb[i] >= 0)) return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

// Pages read colours as the text of three fractions 0-1. Colours written as 0-255
// numbers or as #rrggbb are turned into that form; anything else reads as black.
std::string ColourText(const json& value) {
    double rgb[3];
    std::string text = value.is_string() ? value.get<std::string>() : std::string();
    if (!ParseColour(text, rgb)) return "0 0 0";
    const bool fractions = text[0] != '#' && rgb[0] <= 1 && rgb[1] <= 1 && rgb[2] <= 1;
    if (fractions) return text;
    std::string out;
    for (int i = 0; i < 3; ++i) out += (i ? " " : "") + Number(std::min(rgb[i], 255.0) / 255.0);
    return out;
}

double SliderNumber(const json& property, const json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0') return v;
    }
    auto min = property.find("min");
    return min != property.end() && min->is_number() ? min->get<double>() : 0.0;
}

// Combo options and text inputs keep the type project.json gives them: a page that
// switches on the number 2 never matches the text "2".
json TextValue(const json& value) {
    if (value.is_string() || value.is_number() || value.is_boolean()) return value;
    return "";
}

json PageProperty(const json& declared) {
    json property = declared;
    const std::string type = TypeOf(declared);
    auto found = declared.find("value");
    const json value = found != declared.end() ? *found : json();
    if (type == "color") property["value"] = ColourText(value);
    else if (type == "slider") property["value"] = SliderNumber(declared, value);
    else if (type == "bool") property["value"] = lv::PropertyFlag(value);
    else if (type == "combo" || type == "textinput") property["value"] = TextValue(value);
    // Files and folders of the user's are never handed to a page.
    else if (type == "file" || type == "directory") property["value"] = "";
    return property;
}

}  // namespace

WallpaperProject ParseWallpaperProject(std::string_view text) {
    WallpaperProject project;
    if (text.size() > kMaxProjectBytes) {
        LV_LOG_WARN("project.json is over %u bytes; its properties are not used", static_cast<unsigned>(kMaxProjectBytes));
        return project;
    }
    // Copying or writing out a value walks it recursively: deep nesting is refused first.
    const MendedJson mended = MendJsonText(text);
    if (mended.depth > kMaxProjectNesting) {
        LV_LOG_WARN("project.json nests %u levels deep, over %u; its properties are not used",
                    static_cast<unsigned>(mended.depth), static_cast<unsigned>(kMaxProjectNesting));
        return project;
    }
    if (!mended.mended.empty()) LV_LOG_WARN("project.json holds %s; read as U+FFFD and null", mended.mended.c_str());
    json root = json::parse(mended.text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (!text.empty()) LV_LOG_WARN("project.json is not a JSON object; its properties are not used");
        return project;
    }
    auto general = root.find("general");
    if (general == root.end() || !general->is_object()) return project;
    auto audio = general->find("supportsaudioprocessing");
    project.supportsAudio = audio != general->end() && audio->is_boolean() && audio->get<bool>();
    auto properties = general->find("properties");
    if (properties == general->end() || !properties->is_object()) return project;
    for (auto& [key, declared] : properties->items()) {
        if (declared.is_object()) project.userProperties[key] = PageProperty(declared);
    }
    return project;
}

std::string HostScriptSource(const std::string& site, const WallpaperProject& project, int framesPerSecond,
                             bool paused, uint64_t generation) {
    json data = {{"site", site}, {"properties", project.userProperties}, {"fps", framesPerSecond},
                 {"paused", paused}, {"generation", generation}};
    // Parsed in the page from a string, so keys such as "__proto__" stay plain keys.
    const std::string text = data.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string quoted = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    std::string source = kScript;
    source.replace(source.find("@DATA@"), 6, quoted);
    return source;
}

nlohmann::json WithUserValue(const nlohmann::json& property, const nlohmann::json& value) {
    json changed = property;
    changed["value"] = value;
    return PageProperty(changed);
}

std::string UserPropertyExpression(const std::string& key, const nlohmann::json& property) {
    // ASCII-only JSON is a valid script literal.
    auto literal = [](const json& v) { return v.dump(-1, ' ', true, json::error_handler_t::replace); };
    return "window.__lumivaneHost&&window.__lumivaneHost.apply(" + literal(json(key)) + "," + literal(property) + ")";
}

std::string SetPausedExpression(bool paused) {
    return std::string("window.__lumivaneHost&&window.__lumivaneHost.paused(") + (paused ? "true" : "false") + ")";
}

std::string AudioLevelsExpression(const AudioLevels& levels) {
    std::string expression = "window.__lumivaneHost&&window.__lumivaneHost.levels([";
    char number[24];
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i) expression += ',';
        float v = std::clamp(levels[i], 0.0f, 1.0f);
        if (v < 1e-4f) {
            expression += '0';
        } else {
            std::snprintf(number, sizeof number, "%.4f", v);
            expression += number;
        }
    }
    return expression + "])";
}

}  // namespace lvb
