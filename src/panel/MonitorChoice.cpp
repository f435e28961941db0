/*
 * Keeps which wallpaper each monitor past the first shows, in a map that is filled from the
 * settings on demand and written through on change. Monitor numbers are turned into identities
 * first, so a choice stays with its monitor and not with its number. ChooseForSelectedMonitor and
 * StepOwnWallpapers change choices through SetOwnWallpaper, which does not alter the screen; they
 * call Arrange afterwards where a monitor has to show something new.
 */
#include "panel/MonitorChoice.h"

#include "settings/Settings.h"

namespace lv::panel {

std::string MonitorChoices::IdentityOf(size_t monitorNumber) const {
    const MonitorPlace* place = monitorNumber >= 2 ? host_.Monitor(monitorNumber - 1) : nullptr;
    return place ? MonitorIdentity(*place) : std::string();
}

std::optional<MonitorWallpaper>& MonitorChoices::ChoiceOf(const std::string& identity) {
    auto found = choices_.find(identity);
    if (found != choices_.end()) return found->second;
    // The entry is inserted before the settings are read, so a monitor without a path is
    // remembered as empty and not read again.
    std::optional<MonitorWallpaper>& choice = choices_[identity];
    const std::string path = ReadSetting(MonitorKey("Catalog", identity).c_str());
    if (!path.empty()) choice = MonitorWallpaper{ReadSetting(MonitorKey("动态壁纸", identity).c_str(), "1") == "1", path};
    return choice;
}

std::string MonitorKey(const char* key, const std::string& identity) { return std::string(key) + " " + identity; }

std::optional<MonitorWallpaper> MonitorChoices::OwnWallpaper(size_t monitorNumber) {
    const std::string identity = IdentityOf(monitorNumber);
    if (identity.empty()) return std::nullopt;
    return ChoiceOf(identity);
}

void MonitorChoices::SetOwnWallpaper(size_t monitorNumber, const std::optional<MonitorWallpaper>& wallpaper) {
    const std::string identity = IdentityOf(monitorNumber);
    if (identity.empty()) return;
    ChoiceOf(identity) = wallpaper;
    // The path first: the kind alone never names a wallpaper.
    WriteSetting(MonitorKey("Catalog", identity).c_str(), wallpaper ? wallpaper->path.c_str() : "");
    WriteSetting(MonitorKey("动态壁纸", identity).c_str(), !wallpaper ? "" : wallpaper->video ? "1" : "0");
}

size_t MonitorChoices::SelectedMonitor() const {
    // With 3 selected and 2 monitors present this gives 0, but selected_ stays 3 and counts again
    // once the third is back.
    return selected_ < 2 || selected_ <= host_.MonitorCount() ? selected_ : 0;
}

bool MonitorChoices::ChooseForSelectedMonitor(OtherMonitors& otherMonitors, const MonitorWallpaper& wallpaper) {
    const size_t selected = SelectedMonitor();
    const size_t monitors = host_.MonitorCount();
    if (selected >= 2) {
        SetOwnWallpaper(selected, wallpaper);
        otherMonitors.Arrange();
        return true;
    }
    for (size_t number = 2; number <= monitors; ++number) {
        if (selected == 0) {
            if (OwnWallpaper(number)) SetOwnWallpaper(number, std::nullopt);
            continue;
        }
        // Monitor 1 alone: a monitor that followed it keeps what monitor 1 showed.
        if (OwnWallpaper(number)) continue;
        // Has to be read before monitor 1's own path stores the new wallpaper, which the caller
        // runs after false is returned.
        const std::string last = ReadSetting("Catalog");
        if (!last.empty()) SetOwnWallpaper(number, MonitorWallpaper{ReadSetting("动态壁纸", "1") == "1", last});
    }
    return false;
}

void MonitorChoices::StepOwnWallpapers(
    OtherMonitors& otherMonitors, const std::function<std::optional<MonitorWallpaper>(const MonitorWallpaper&)>& next) {
    bool stepped = false;
    for (size_t number = 2; number <= host_.MonitorCount(); ++number) {
        const std::optional<MonitorWallpaper> own = OwnWallpaper(number);
        if (!own) continue;
        if (std::optional<MonitorWallpaper> following = next(*own)) {
            SetOwnWallpaper(number, following);
            stepped = true;
        }
    }
    // Once after the loop, so several changed monitors are arranged together.
    if (stepped) otherMonitors.Arrange();
}

}  // namespace lv::panel
