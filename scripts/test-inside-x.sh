#!/usr/bin/env bash
# Runs ctest on the X display that xvfb-run made; called by test.sh.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine-env.sh"
xcompmgr >/dev/null 2>&1 &
compositor=$!
lv_start_wineserver
# The desktop's own process (explorer.exe /desktop) is started by the first program
# that shows a window, and inherits its output: started by a test, it holds ctest's
# pipe to that test open until the last window of the run is gone, and the test seems
# to hang. Start it here, with nothing to hold.
wine explorer.exe /desktop >/dev/null 2>&1 &
cd "${LV_BUILD:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
rc=$?
lv_stop_wineserver
kill "$compositor" 2>/dev/null
exit $rc
