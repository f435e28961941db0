#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display): the icon-list fill
# against decoding the same JPEGs alone. Optional argument: the number of items.
set -euo pipefail
build="${LV_BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
data="$build/bench/toolkit-jpegs"
if [ ! -f "$data/p050.jpg" ]; then
  mkdir -p "$data"
  # 50 different 1080p frames; the benchmark cycles through them.
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 50 -q:v 3 "$data/p%03d.jpg"
fi
wine "$build/bench/bench_toolkit.exe" "Z:${data//\//\\}" "${1:-1000}"
