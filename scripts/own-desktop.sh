#!/usr/bin/env bash
# Runs one Windows program under Wine on an X server, a compositor and a Wine server of
# its own, so that ctest can run tests side by side: one prefix is one Wine server, so
# single-instance guards, window lists and the registry never cross tests.
#   own-desktop.sh PROGRAM.exe [ARGS...]
# ctest runs every test program through it (the build's cross-compiling emulator). The
# prefix is a copy of the run's template (LV_TEMPLATE_PREFIX, made by test.sh; made here,
# once, when a test runs outside test.sh). LUMIVANE_BUILD names the build folder.
# LV_SCREENS="1280x800,1920x1080" gives the test that many monitors side by side, the
# first one primary: Xephyr with Xinerama (and without RandR, or Wine sees one monitor)
# inside an Xvfb big enough to hold them all.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMIVANE_BUILD:-${LV_BUILD:-$root/build}}"
template="${LV_TEMPLATE_PREFIX:-$build/wineprefix-test}"
program="$1"

if [ ! -f "$template/.lumivane-ready" ]; then
  mkdir -p "$(dirname "$template")"
  flock "$template.lock" env LV_BUILD="$build" LV_PREFIX="$template" \
    bash -c 'source "$1/scripts/wine-env.sh" && lv_make_wine_prefix' _ "$root" || exit 1
fi

mkdir -p "$build/test-run" "$build/shots"
name="$(basename "$program" .exe)"
work="$(mktemp -d "$build/test-run/$name.XXXX")"
prefix="$work/prefix"

# The copy shares the system folders' files with the template (nothing writes them once
# the prefix is made) and has its own registry, user folders and everything else.
copy_prefix() {
  local from="$1" to="$2" entry
  mkdir -p "$to"
  shopt -s dotglob nullglob
  for entry in "$from"/*; do
    case "${entry#"$template"/}" in
      drive_c | drive_c/windows) copy_prefix "$entry" "$to/${entry##*/}" ;;
      drive_c/windows/system32 | drive_c/windows/winsxs) cp -al "$entry" "$to/" ;;
      *.lock | wineserver) ;;
      *) cp -a "$entry" "$to/" ;;
    esac
  done
  shopt -u dotglob nullglob
}
copy_prefix "$template" "$prefix"

export LV_BUILD="$build" LV_PREFIX="$prefix"
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"

xvfb=
xephyr=
compositor=
stop_all() {
  # Everything this test started under Wine ends with its server.
  wineserver -k >/dev/null 2>&1
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null
  [ -n "$xephyr" ] && kill "$xephyr" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -f "$work/xvfb.pid"
}
trap stop_all EXIT
trap 'exit 143' TERM INT

# -displayfd: the server picks a free display number and writes it once it accepts
# clients, so tests starting at the same moment never race for a number.
# start_x NAME COMMAND...: starts the server, sets server_pid and DISPLAY.
start_x() {
  local name="$1" number=
  shift
  exec {display_fd}< <(exec "$@" 2>"$work/$name.log")
  server_pid=$!
  read -r -t 60 -u "$display_fd" number
  exec {display_fd}<&-
  if [ -z "$number" ]; then
    echo "own-desktop: $name did not start:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  export DISPLAY=":$number"
}

xephyr=
IFS=, read -r -a screens <<< "${LV_SCREENS:-}"
if [ "${#screens[@]}" -gt 1 ]; then
  width=0 height=0 xephyr_screens=()
  for screen in "${screens[@]}"; do
    width=$((width + ${screen%x*}))
    [ "${screen#*x}" -gt "$height" ] && height="${screen#*x}"
    xephyr_screens+=(-screen "$screen")
  done
  start_x xvfb Xvfb -displayfd 1 -screen 0 "${width}x${height}x24" -nolisten tcp
  xvfb=$server_pid
  start_x xephyr Xephyr -displayfd 1 +xinerama -extension RANDR "${xephyr_screens[@]}" -nolisten tcp -noreset
  xephyr=$server_pid
else
  start_x xvfb Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp
  xvfb=$server_pid
fi
# A crashed test leaves these for test.sh to end.
# Xephyr ends with the Xvfb it draws into.
printf '%s\n' "$xvfb" > "$work/xvfb.pid"
xcompmgr >/dev/null 2>&1 </dev/null &
compositor=$!

# Nothing started here may hold the test's output open: ctest waits for that pipe to
# close. The desktop's own process (explorer.exe /desktop) would otherwise be started by
# the first window of the test and inherit its output.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null
wine explorer.exe /desktop >/dev/null 2>&1 </dev/null &

wine "$@"
rc=$?
stop_all
trap - EXIT
# What a passing test leaves is of no use; a failing one's folder stays for a look
# until the next make test.
if [ "$rc" -eq 0 ]; then rm -rf "$work"; fi
exit "$rc"
