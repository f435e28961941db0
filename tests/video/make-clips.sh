#!/usr/bin/env bash
# Makes the short clips the video tests play, once, into the folder given (build/clips).
set -euo pipefail
out="$1"
mkdir -p "$out"
# shellcheck source=../support/clip-maker.sh
source "$(dirname "$0")/../support/clip-maker.sh"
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
make bars-mpeg2.ts  $bars -c:v mpeg2video -q:v 3 -c:a mp2 -f mpegts &
make bars-h264.m2ts $bars -c:v libx264 -preset veryfast -c:a ac3 -f mpegts -mpegts_m2ts_mode 1 &
make bars-flv1.flv  $bars -c:v flv -q:v 3 -c:a libmp3lame -ar 44100 &
make bars-rv20.rm   $bars -c:v rv20 -q:v 3 -c:a ac3 &
make bars-theora.ogg $bars -c:v libtheora -q:v 7 -c:a libvorbis &
make bars-mpeg1.mpg $bars -c:v mpeg1video -q:v 3 -c:a mp2 -f mpeg &
make bars-hevc10.mkv -f lavfi -i smptebars=size=320x240:rate=25:duration=3 -f lavfi -i sine=frequency=440:duration=3 \
     -pix_fmt yuv420p10le -c:v libx265 -preset ultrafast -x265-params log-level=error -profile:v main10 -c:a aac &
make bars-h264-444.mp4 -f lavfi -i smptebars=size=320x240:rate=25:duration=3 -pix_fmt yuv444p \
     -c:v libx264 -preset veryfast &
make bars-h264-422.mp4 -f lavfi -i smptebars=size=320x240:rate=25:duration=3 -pix_fmt yuv422p \
     -c:v libx264 -preset veryfast &
make bars-ffv1.avi  $bars -c:v ffv1 -c:a pcm_s16le &
make tone.mp3 -f lavfi -i sine=frequency=440:duration=4 -c:a libmp3lame &
make tone.wav -f lavfi -i sine=frequency=440:duration=4 -c:a pcm_s16le &
# Frames that carry their own number: bit k of the frame number lights block k (40 pixels
# wide) in the top half; the bottom half is grey in every frame.
make numbered.mp4 -f lavfi -i "color=c=gray:s=320x240:r=25:d=10,format=yuv420p,geq=lum='if(lt(Y,120),if(eq(mod(floor(N/pow(2,floor(X/40))),2),1),235,16),128)':cb=128:cr=128" \
     -f lavfi -i sine=frequency=330:duration=10 -c:v libx264 -preset veryfast -g 25 -c:a aac &
# The same at 30 frames a second, whose frames start between whole milliseconds.
make numbered-30.mp4 -f lavfi -i "color=c=gray:s=320x240:r=30:d=8,format=yuv420p,geq=lum='if(lt(Y,120),if(eq(mod(floor(N/pow(2,floor(X/40))),2),1),235,16),128)':cb=128:cr=128" \
     -f lavfi -i sine=frequency=330:duration=8 -c:v libx264 -preset veryfast -g 30 -c:a aac &
make bars-21x9.mp4 -f lavfi -i smptebars=size=560x240:rate=25:duration=3 -pix_fmt yuv420p -c:v libx264 -preset veryfast &
make bars-av1.mkv   $bars -c:v libaom-av1 -cpu-used 8 -row-mt 1 -crf 30 -c:a libopus &
wait
}
# WMV3: Debian has no encoder for it, so the bars are written as a bitstream and muxed here.
[ -s "$out/bars-wmv3.rcv" ] || python3 "$(dirname "$0")/make-wmv3.py" "$out/bars-wmv3.rcv" 75
make bars-wmv3.wmv -i "$out/bars-wmv3.rcv" -f lavfi -i sine=frequency=440:duration=3 -c:v copy -c:a wmav2 -shortest &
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
# A stream that claims 16384 x 16384 in its headers and in every picture.
make huge-claim.avi -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -pix_fmt yuvj420p -c:v mjpeg &
wait
if [ ! -f "$out/huge-claim.avi.patched" ]; then
  python3 - "$out/huge-claim.avi" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
def patch_le(tag, offsets):
    i = data.find(tag)
    for o in offsets:
        struct.pack_into('<I', data, i + 8 + o, 16384)
patch_le(b'avih', (32, 36))
i = data.find(b'strf')
struct.pack_into('<ii', data, i + 12, 16384, 16384)
i = data.find(b'\xff\xc0')
while i >= 0:
    struct.pack_into('>HH', data, i + 5, 16384, 16384)
    i = data.find(b'\xff\xc0', i + 2)
open(path, 'wb').write(data)
PY
  touch "$out/huge-claim.avi.patched"
fi
# A transport stream whose video the tables call AVS2, which no decoder here knows: FFmpeg
# reads the container and names the codec.
make avs2-claim.ts -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 \
     -c:v mpeg2video -c:a mp2 -f mpegts
if [ ! -f "$out/avs2-claim.ts.patched" ]; then
  python3 - "$out/avs2-claim.ts" <<'PY'
import sys, zlib
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
def crc32_mpeg(section):
    crc = 0xFFFFFFFF
    for byte in section:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc
for start in range(0, len(data) - 187, 188):
    packet = data[start:start + 188]
    if packet[0] != 0x47 or ((packet[1] & 0x1F) << 8 | packet[2]) != 0x1000 or not packet[1] & 0x40:
        continue
    section = 5 + packet[4]  # after the pointer field
    if packet[section] != 0x02:
        continue
    length = (packet[section + 1] & 0x0F) << 8 | packet[section + 2]
    end = section + 3 + length - 4  # the CRC's place
    i = section + 12 + ((packet[section + 10] & 0x0F) << 8 | packet[section + 11])
    while i < end:
        if packet[i] == 0x02:  # MPEG-2 video, now AVS2
            packet[i] = 0xD2
        i += 5 + ((packet[i + 3] & 0x0F) << 8 | packet[i + 4])
    packet[end:end + 4] = crc32_mpeg(packet[section:end]).to_bytes(4, 'big')
    data[start:start + 188] = packet
open(path, 'wb').write(data)
PY
  touch "$out/avs2-claim.ts.patched"
fi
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
