#pragma once
// A wallpaper of its own for each monitor. Monitor 1 keeps "Catalog" and "动态壁纸";
// every other monitor has the same two keys followed by a space and the monitor's
// identity (device name and corner), and with no value there it shows what monitor 1
// shows. A monitor that is missing keeps its keys for when it comes back.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "desktop/HostWindow.h"

namespace lv::panel {

struct Panel;

// What the program does for the monitors past the first.
class OtherMonitors {
public:
    // Every other monitor shows its choice now.
    virtual void Arrange() = 0;
    // The user's pause, on their own videos and pages.
    virtual void SetPaused(bool paused) = 0;

protected:
    ~OtherMonitors() = default;
};

struct MonitorWallpaper {
    bool video = true;
    std::string path;  // as "Catalog" keeps it: the video's path, or the web page's
};

// "Catalog \\.\DISPLAY2@1280,0" for the key "Catalog" of that monitor.
std::string MonitorKey(const char* key, const std::string& identity);

// Every other monitor's choice, and the selector's, for the monitors the host has.
class MonitorChoices {
public:
    explicit MonitorChoices(const WallpaperHost& host) : host_(host) {}
    MonitorChoices(const MonitorChoices&) = delete;
    MonitorChoices& operator=(const MonitorChoices&) = delete;

    // The choice of monitor number (2, 3, ...), present now; none when it follows
    // monitor 1. Read from Settings.ini the first time a monitor is asked for, written
    // at once.
    std::optional<MonitorWallpaper> OwnWallpaper(size_t monitorNumber);
    void SetOwnWallpaper(size_t monitorNumber, const std::optional<MonitorWallpaper>& wallpaper);

    // The monitor selector: 0 for "全部", else the monitor's number.
    size_t SelectedMonitor() const;
    void SelectMonitor(size_t monitorNumber) { selected_ = monitorNumber; }

    // A choice in either list, for the monitors the selector names. Returns true when it
    // was for one monitor other than monitor 1 and is done; false when monitor 1's own
    // path is to run (for "全部" every other monitor now follows monitor 1, for "1" they
    // keep what they show).
    bool ChooseForSelectedMonitor(OtherMonitors& otherMonitors, const MonitorWallpaper& wallpaper);

    // Rotation and "更换背景" on the monitors with a wallpaper of their own: next gives
    // the wallpaper after the one a monitor shows (none to leave it).
    void StepOwnWallpapers(OtherMonitors& otherMonitors,
                           const std::function<std::optional<MonitorWallpaper>(const MonitorWallpaper&)>& next);

private:
    std::string IdentityOf(size_t monitorNumber) const;
    std::optional<MonitorWallpaper>& ChoiceOf(const std::string& identity);

    const WallpaperHost& host_;
    size_t selected_ = 0;
    // By identity; read once per monitor, written through.
    std::map<std::string, std::optional<MonitorWallpaper>> choices_;
};

}  // namespace lv::panel
