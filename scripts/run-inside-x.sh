#!/usr/bin/env bash
# Starts the desktop stand-in and the program on $DISPLAY. With --screenshot it takes a
# screenshot after a few seconds, saves it to build/shots/ and ends the program.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine-env.sh"
build="${LV_BUILD:-$root/build}"
dist="$build/dist"
xcompmgr >/dev/null 2>&1 &
compositor=$!
lv_start_wineserver
shell_pid=""
if [ -f "$dist/tools/desktop-shell.exe" ]; then
  wine "$dist/tools/desktop-shell.exe" >/dev/null 2>&1 &
  shell_pid=$!
  sleep 2
fi
echo "run: the program writes its log to $dist/Lumivane.log"
wine "$dist/Lumivane.exe" &
program=$!
# Ending the Wine server after the screenshot takes the program down; that is expected.
[ "${1:-}" = "--screenshot" ] && disown "$program"
if [ "${1:-}" = "--screenshot" ]; then
  sleep "${LV_SHOT_DELAY:-12}"
  mkdir -p "$build/shots"
  shot="$build/shots/make-run.png"
  import -window root "$shot"
  echo "run: screenshot saved to $shot"
  lv_stop_wineserver
else
  wait "$program"
  [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null
  lv_stop_wineserver
fi
kill "$compositor" 2>/dev/null
exit 0
