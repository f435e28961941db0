#!/usr/bin/env bash
# make bench: builds, then runs every bench/*/run.sh under Wine inside Xvfb. Each prints
# ratios measured in the same run. "bench.sh NAME" runs bench/NAME only; "bench.sh soak"
# runs the soak benchmark instead (make soak).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export LV_BUILD="${LV_BUILD:-$root/build}"
bash "$root/scripts/prepare.sh"
export LV_PREFIX="$LV_BUILD/wineprefix-bench"
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix
export LUMIVANE_BUILD="$LV_BUILD" LUMIVANE_DIST="$LV_BUILD/dist" LUMIVANE_SOURCE="$root"
run_all() {
  xcompmgr >/dev/null 2>&1 &
  local compositor=$!
  lv_start_wineserver
  if [ "${1:-}" = soak ]; then
    python3 "$root/bench/idle/soak.py"
  else
    for script in "$root"/bench/*/run.sh; do
      [ -n "${1:-}" ] && [[ "$script" != *"/$1/"* ]] && continue
      echo "== ${script#$root/}"
      bash "$script" || echo "(failed: $script)"
    done
  fi
  lv_stop_wineserver
  kill "$compositor" 2>/dev/null
}
export -f run_all
export root
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c "source '$root/scripts/wine-env.sh'; $(declare -f run_all); run_all ${1:-}"
