#!/usr/bin/env bash
# make run: builds, stages build/dist/ and runs Lumivane with the desktop stand-in. With a
# DISPLAY it runs inside a nested X server window (Xephyr, 1280 x 800) that closes cleanly;
# without one on a new Xvfb, then ends after a screenshot. Either way a screenshot lands
# in build/shots/make-run.png. The first run shows a sample video; WALLPAPER=web shows a
# sample web wallpaper instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export LV_BUILD="${LV_BUILD:-$root/build}"
bash "$root/scripts/prepare.sh"
bash "$root/scripts/seed-settings.sh" "$LV_BUILD/dist"
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix
echo "run: the program's log is $LV_BUILD/dist/Lumivane.log"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$root/scripts/run-inside-x.sh" --screenshot
fi

# Xephyr tells its display number through a pipe once it accepts clients.
exec 3< <(exec Xephyr -displayfd 1 -screen 1280x800x24 -title "Lumivane demo" -resizeable -nolisten tcp -noreset 2>/dev/null)
xephyr_pid=$!
read -r -t 20 number <&3 || { echo "run: Xephyr did not start" >&2; exit 1; }
trap 'kill "$xephyr_pid" 2>/dev/null || true' EXIT
echo "run: the demo runs in the window \"Lumivane demo\" (display :$number); close it to end"
DISPLAY=":$number" bash "$root/scripts/run-inside-x.sh" --until-closed "$xephyr_pid"
