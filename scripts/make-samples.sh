#!/usr/bin/env bash
# Stages the sample library into the run directory: our web wallpapers from samples/
# into build/dist/weidong/ (preview pictures drawn here with ffmpeg) and a few short
# video clips, generated with ffmpeg, into build/dist/dongtai/. Quick when up to date.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${LV_BUILD:-$root/build}/dist"
samples="$root/samples"
stamp="$dist/.samples-stamp"

# Video clips: containers differ on purpose, and one name is Chinese.
clips=("海浪 Waves.mp4" "aurora-loop.mkv" "cells.avi" "bubbles.webm")

fingerprint() {
  { sha1sum "$0"; cd "$samples" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha1sum; } | sha1sum | cut -d' ' -f1
}

up_to_date() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$1" ] || return 1
  for clip in "${clips[@]}"; do [ -s "$dist/dongtai/$clip" ] || return 1; done
  return 0
}

want="$(fingerprint)"
if up_to_date "$want"; then exit 0; fi
command -v ffmpeg >/dev/null || { echo "make-samples: ffmpeg is missing (scripts/install-deps.sh)" >&2; exit 1; }
echo "make-samples: staging the sample library into $dist" >&2

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y -threads 2 "$@"; }

# One still picture from a lavfi graph.
picture() {  # <output> <graph>
  mkdir -p "$(dirname "$1")"
  ff -f lavfi -i "$2" -frames:v 1 -update 1 "$1"
}

weidong="$dist/weidong"
rm -rf "$weidong"
mkdir -p "$weidong"
for folder in "$samples"/*/; do cp -r "$folder" "$weidong/"; done

picture "$weidong/aurora/preview.jpg" \
  "gradients=s=640x360:n=5:c0=0x040a18:c1=0x1a9e7a:c2=0x040a18:c3=0x6a2fd0:c4=0x040a18:x0=100:y0=0:x1=540:y1=360,format=rgb24,
   gblur=sigma=12"
picture "$weidong/星空 壁纸/preview.jpg" \
  "color=c=0x02030a:s=640x360,format=gray,
   geq=lum='if(gt(random(1),0.997),255,4+26*Y/H)',format=rgb24,colorbalance=bs=0.5:bm=0.3"
picture "$weidong/rain/img/preview.png" \
  "color=c=0x0a1220:s=640x360,noise=alls=90:allf=u,gblur=sigma=0.5:sigmaV=9,
   eq=brightness=-0.05:contrast=1.6,colorbalance=bs=0.35:bm=0.25"
picture "$weidong/bubbles/preview.jpg" \
  "gradients=s=640x360:n=3:c0=0x14345c:c1=0x0d6e8a:c2=0x38b6b0:x0=0:y0=0:x1=640:y1=360:seed=3,format=rgb24,
   geq=r='if(lt(hypot(mod(X,160)-80,mod(Y,120)-60),28+10*sin(X/90)),230,r(X,Y))':
       g='if(lt(hypot(mod(X,160)-80,mod(Y,120)-60),28+10*sin(X/90)),240,g(X,Y))':
       b='if(lt(hypot(mod(X,160)-80,mod(Y,120)-60),28+10*sin(X/90)),250,b(X,Y))'"
picture "$weidong/ocean-waves/preview.jpg" \
  "color=c=black:s=640x360,format=rgb24,
   geq=r='if(gt(Y,H*0.55+18*sin(X/37)),30+40*Y/H,250-40*Y/H)':
       g='if(gt(Y,H*0.55+18*sin(X/37)),80+60*Y/H,200-60*Y/H)':
       b='if(gt(Y,H*0.55+18*sin(X/37)),140+60*Y/H,150-50*Y/H)'"

# A warm light on the night, a ring around it.
picture "$weidong/follow/preview.jpg" \
  "color=c=0x07090f:s=640x360,format=rgb24,
   geq=r='7+248*exp(-pow(hypot(X-320,Y-180)/70,2))+200*lt(abs(hypot(X-320,Y-180)-120),2)':
       g='9+190*exp(-pow(hypot(X-320,Y-180)/70,2))+160*lt(abs(hypot(X-320,Y-180)-120),2)':
       b='15+75*exp(-pow(hypot(X-320,Y-180)/70,2))+70*lt(abs(hypot(X-320,Y-180)-120),2)'"
picture "$weidong/grid/preview.jpg" \
  "color=c=black:s=640x360,format=rgb24,
   geq=r='if(lt(abs(mod(X,80)-40),26)*lt(abs(mod(Y,80)-40),26),if(mod(floor(X/80)+floor(Y/80),2),250,41),10)':
       g='if(lt(abs(mod(X,80)-40),26)*lt(abs(mod(Y,80)-40),26),if(mod(floor(X/80)+floor(Y/80),2),158,184),15)':
       b='if(lt(abs(mod(X,80)-40),26)*lt(abs(mod(Y,80)-40),26),if(mod(floor(X/80)+floor(Y/80),2),31,240),36)'"
# Bars of a spectrum: tall in the middle (the low notes), green rising into violet.
picture "$weidong/spectrum/preview.jpg" \
  "color=c=0x05070f:s=640x360,format=rgb24,
   geq=r='if(lt(mod(X,5),3)*lt(Y,260)*gt(Y,260-(12+170*exp(-pow((X-320)/150,2))*(0.55+0.45*sin(X/11)))),46+(260-Y)*0.35,5)':
       g='if(lt(mod(X,5),3)*lt(Y,260)*gt(Y,260-(12+170*exp(-pow((X-320)/150,2))*(0.55+0.45*sin(X/11)))),224-(260-Y)*0.8,7)':
       b='if(lt(mod(X,5),3)*lt(Y,260)*gt(Y,260-(12+170*exp(-pow((X-320)/150,2))*(0.55+0.45*sin(X/11)))),168+(260-Y)*0.4,15)'"

dongtai="$dist/dongtai"
mkdir -p "$dongtai"
tone() { echo "sine=frequency=$1:sample_rate=44100:duration=3"; }
ff -f lavfi -i "gradients=s=640x360:r=25:speed=0.02:c0=0x0b3d91:c1=0x2e86c1:c2=0xaed6f1:n=3:d=3" \
   -f lavfi -i "$(tone 330)" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest \
   -movflags +faststart "$dongtai/${clips[0]}"
ff -f lavfi -i "gradients=s=640x360:r=25:speed=0.03:c0=0x040a18:c1=0x2de2a0:c2=0x7b2ff7:n=3:d=3" \
   -f lavfi -i "$(tone 440)" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest \
   "$dongtai/${clips[1]}"
ff -f lavfi -i "life=s=320x180:r=25:mold=10:ratio=0.2:death_color=#0a1220:life_color=#2de2a0,scale=640:360:flags=neighbor" \
   -f lavfi -i "$(tone 550)" -t 3 -c:v mpeg4 -q:v 12 -pix_fmt yuv420p -c:a pcm_s16le "$dongtai/${clips[2]}"
ff -f lavfi -i "testsrc2=s=640x360:r=25:d=3" -f lavfi -i "$(tone 660)" \
   -c:v libvpx -deadline realtime -b:v 800k -c:a libvorbis -shortest "$dongtai/${clips[3]}"

echo "$want" > "$stamp"
