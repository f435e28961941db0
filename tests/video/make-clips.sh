#!/usr/bin/env bash
# Makes the short clips the video tests play, once, into the folder given (build/clips).
set -euo pipefail
out="$1"
mkdir -p "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
make() {  # name, ffmpeg arguments...
  local name="$1"; shift
  [ -s "$out/$name" ] && return 0
  local tmp="$out/.partial-$$-$name"
  ff "$@" "$tmp" && mv -f "$tmp" "$out/$name"
}
bars="-f lavfi -i smptebars=size=320x240:rate=25:duration=3 -f lavfi -i sine=frequency=440:duration=3 -pix_fmt yuv420p"
# shellcheck disable=SC2086
{
make bars-h264.mp4  $bars -c:v libx264 -preset veryfast -c:a aac &
make bars-hevc.mkv  $bars -c:v libx265 -preset ultrafast -x265-params log-level=error -c:a aac &
make bars-hevc.mp4  $bars -c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1 -c:a aac &
make bars-vp9.webm  $bars -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus &
make bars-mpeg4.avi $bars -c:v mpeg4 -q:v 3 -c:a mp2 &
make bars-wmv2.wmv  $bars -c:v wmv2 -q:v 3 -c:a wmav2 &
make bars-mpeg2.mpg $bars -c:v mpeg2video -q:v 3 -c:a mp2 -f vob &
make bars-mjpeg.avi -f lavfi -i smptebars=size=320x240:rate=25:duration=3 -f lavfi -i sine=duration=3 \
     -pix_fmt yuvj420p -c:v mjpeg -q:v 3 -c:a mp2 &
make bars-21x9.mp4 -f lavfi -i smptebars=size=560x240:rate=25:duration=3 -pix_fmt yuv420p -c:v libx264 -preset veryfast &
make bars-av1.mkv   $bars -c:v libaom-av1 -cpu-used 8 -row-mt 1 -crf 30 -c:a libopus &
wait
}
make moving.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -f lavfi -i sine=duration=10 \
     -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac &
make redblue.mp4 -filter_complex "color=c=red:s=160x120:r=25:d=0.6[a];color=c=blue:s=160x120:r=25:d=0.6[b];[a][b]concat=n=2:v=1[v]" \
     -map "[v]" -pix_fmt yuv420p -c:v libx264 -preset veryfast &
make green.mp4 -f lavfi -i color=c=0x00C000:s=320x240:r=25:d=2 -f lavfi -i sine=duration=2 \
     -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac &
make tiny.mp4 -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 \
     -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac &
# Video in a FourCC no decoder knows: the bytes are MPEG-4, the tag is ours.
make unknown-fourcc.avi -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 \
     -c:v mpeg4 -c:a mp2 -strict -2 &
make unknown-fourcc-silent.avi -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -c:v mpeg4 &
wait
# Re-tag the FourCCs in place (strh handler and strf compression).
for f in unknown-fourcc.avi:LVZ1 unknown-fourcc-silent.avi:QQ42; do
  file="$out/${f%%:*}"; tag="${f##*:}"
  [ -f "$file.tagged" ] && continue
  python3 - "$file" "$tag" <<'PY'
import sys
path, tag = sys.argv[1], sys.argv[2].encode()
data = bytearray(open(path, 'rb').read())
head = data[:65536]
for old in (b'FMP4', b'fmp4'):
    i = head.find(old)
    while i >= 0:
        data[i:i+4] = tag
        i = head.find(old, i + 4)
open(path, 'wb').write(data)
PY
  touch "$file.tagged"
done
