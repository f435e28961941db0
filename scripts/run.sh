#!/usr/bin/env bash
# make run: builds, stages build/dist/ and runs Lumivane on the current DISPLAY, or on a
# new Xvfb when there is none (then a screenshot lands in build/shots/). The first run
# shows a sample video; WALLPAPER=web shows a sample web wallpaper instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export LV_BUILD="${LV_BUILD:-$root/build}"
bash "$root/scripts/prepare.sh"
bash "$root/scripts/seed-settings.sh" "$LV_BUILD/dist"
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$root/scripts/run-inside-x.sh" --screenshot
fi
exec bash "$root/scripts/run-inside-x.sh"
