#!/usr/bin/env bash
# Runs the icon-list benchmark under Wine on a virtual display; prints its figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${LV_BUILD:-$root/build}"
data="$build/bench/toolkit-jpegs"
if [ ! -f "$data/p050.jpg" ]; then
  mkdir -p "$data"
  # 50 different 1080p frames; the benchmark cycles through them.
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 50 -q:v 3 "$data/p%03d.jpg"
fi
export LV_PREFIX="${LV_PREFIX:-$build/wineprefix-test}"
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  wine "$build/bench/bench_toolkit.exe" "$(winepath -w "$data" 2>/dev/null || echo "Z:${data//\//\\}")" "${1:-1000}"
