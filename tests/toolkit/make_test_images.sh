#!/usr/bin/env bash
# Pictures the toolkit tests decode, made with ffmpeg: make_test_images.sh OUTPUT_DIR
set -euo pipefail
out="$1"
mkdir -p "$out"
ff() { ffmpeg -v error -y "$@"; }
# 114 frames of 40 ms, looping forever.
ff -f lavfi -i testsrc=size=160x160:rate=25 -frames:v 114 -loop 0 "$out/frames114.gif"
ff -f lavfi -i testsrc2=size=1920x1080:rate=1 -frames:v 1 -q:v 3 "$out/preview1080.jpg"
ff -f lavfi -i color=c=red:size=40x30 -frames:v 1 "$out/red40x30.png"
ff -f lavfi -i color=c=blue:size=64x48 -frames:v 1 -c:v bmp "$out/blue64x48.bmp"
ff -f lavfi -i color=c=lime:size=20x20 -frames:v 1 "$out/lime20x20.gif"
head -c 100 "$out/red40x30.png" > "$out/truncated.png"
