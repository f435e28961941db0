#!/usr/bin/env bash
# Starts the desktop stand-in and the program on $DISPLAY and takes a screenshot after a
# few seconds, saved to build/shots/make-run.png.
#   --screenshot           then ends the program
#   --until-closed PID     runs until the program or process PID (the X server) ends
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine-env.sh"
build="${LV_BUILD:-$root/build}"
dist="$build/dist"
mode="${1:-}"
server="${2:-}"
xcompmgr >/dev/null 2>&1 &
compositor=$!
lv_start_wineserver
if [ -f "$dist/tools/desktop-shell.exe" ]; then
  wine "$dist/tools/desktop-shell.exe" >/dev/null 2>&1 &
  sleep 2
fi
wine "$dist/Lumivane.exe" &
program=$!

shot="$build/shots/make-run.png"
take_screenshot() {
  sleep "${LV_SHOT_DELAY:-12}"
  mkdir -p "$build/shots"
  import -window root "$shot" 2>/dev/null && echo "run: screenshot saved to $shot"
}

if [ "$mode" = "--screenshot" ]; then
  # Ending the Wine server after the screenshot takes the program down; that is expected.
  disown "$program"
  take_screenshot
else
  take_screenshot &
  shooter=$!
  if [ "$mode" = "--until-closed" ] && [ -n "$server" ]; then
    # Closing the Xephyr window ends the X server; the program goes with the Wine server.
    while kill -0 "$program" 2>/dev/null && kill -0 "$server" 2>/dev/null; do sleep 1; done
  else
    wait "$program"
  fi
  kill "$shooter" 2>/dev/null
fi
lv_stop_wineserver
kill "$compositor" 2>/dev/null
exit 0
