#!/usr/bin/env bash
# Makes the clips the panel tests play, once, into the folder given (build/panel-clips):
# three of one colour each, a moving one, and a file that is no video at all.
set -euo pipefail
out="$1"
mkdir -p "$out"
# shellcheck source=../support/clip-maker.sh
source "$(dirname "$0")/../support/clip-maker.sh"
solid() {  # name colour
  make "$1" -f lavfi -i "color=c=$2:s=320x240:r=25:d=4" -f lavfi -i sine=duration=4 \
       -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac -f mp4
}
solid red.mp4 0xE00000 &
solid green.mp4 0x00C000 &
solid blue.mp4 0x0000E0 &
make moving.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=20 -f lavfi -i sine=duration=20 \
     -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac -f mp4 &
wait
[ -s "$out/broken.mp4" ] || printf 'this is not a video file\n%.0s' {1..64} > "$out/broken.mp4"
