#pragma once
// The wallpaper on every monitor: each monitor past the first shows monitor 1's video,
// decoded once and presented at each monitor's size by the one engine instance.
namespace lv {

// Host step after the monitors' surfaces changed (and at creation with more than one):
// every other monitor's video surface gets a display of the engine instance.
void PresentVideoOnEveryMonitor();

}  // namespace lv
