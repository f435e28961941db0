#!/usr/bin/env bash
# Two monitors (1920 x 1080 each, Xephyr with Xinerama through own-desktop.sh): one 1080p
# H.264 video on one monitor, the same on both (decoded once), two different videos;
# printed as ratios against the first. The bound: 1.3x for the same video on both.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${LV_BUILD:-$root/build}"
here="$build/bench/video"
exe="$here/bench_monitors.exe"
[ -x "$exe" ] || { echo "bench/monitors: build first (bash scripts/build.sh)" >&2; exit 1; }
for name in monitors-1.mp4 monitors-2.mp4; do
  [ -s "$here/$name" ] && continue
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=40" \
    -pix_fmt yuv420p -c:v libx264 -preset veryfast -b:v 8M "$here/tmp-$name"
  mv "$here/tmp-$name" "$here/$name"
done
cd "$here"
LV_SCREENS=1920x1080,1920x1080 LV_TEMPLATE_PREFIX="$build/wineprefix-bench-monitors" \
  bash "$root/scripts/own-desktop.sh" "$exe" 'monitors-1.mp4' 'monitors-2.mp4' "${BENCH_SECONDS:-10}"
