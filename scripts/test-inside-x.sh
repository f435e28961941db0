#!/usr/bin/env bash
# Runs ctest on the X display that xvfb-run made; called by test.sh.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine-env.sh"
xcompmgr >/dev/null 2>&1 &
compositor=$!
lv_start_wineserver
cd "${LV_BUILD:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
rc=$?
lv_stop_wineserver
kill "$compositor" 2>/dev/null
exit $rc
