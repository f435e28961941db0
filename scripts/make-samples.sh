#!/usr/bin/env bash
# Stages the sample library into the run directory: our web wallpapers from samples/
# into build/dist/weidong/ (preview pictures drawn here with ffmpeg) and four looping
# 1080p video clips, generated with ffmpeg, into build/dist/dongtai/. Quick when up to date.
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
# Four 1920 x 1080 clips of 10 s (250 frames at 25 fps) that loop without a seam: every
# motion is periodic in the clip's length (gradients turn by a whole turn, waves and
# bubbles move by whole periods), and the one that is not (life) ends in a cross-fade
# into its own first frame. Drawn small where a pixel expression draws them, then scaled.
size=1920x1080
turn=0.025132741 turn2=0.050265482  # one and two whole turns of a gradient in 250 frames
tone() { echo "sine=frequency=$1:sample_rate=44100:duration=10,volume=0.3"; }  # whole cycles in 10 s
x264=(-c:v libx264 -preset veryfast -crf 24 -pix_fmt yuv420p -g 250 -c:a aac -b:a 64k -shortest)

# A sea under a light sky: wave crests that run towards the viewer, finer far away.
waves() {
  ff -filter_threads 2 -f lavfi -i "color=c=black:s=480x270:r=25:d=10,format=gray,
     geq=lum='st(1,Y/H);if(lt(ld(1),0.3),215-150*ld(1),st(2,(ld(1)-0.3)/0.7);
       st(0,sin(Y/(2+9*ld(2))+0.8*sin(X/(30+60*ld(2))+2*PI*T/10)-4*PI*T/10)
            +0.5*sin(X/(9+30*ld(2))-Y/(4+8*ld(2))+2*PI*T/5));
       60+70*ld(2)+40*ld(0)*(0.4+ld(2)))',
     format=rgb24,lutrgb=r='val*0.35':g='val*0.8':b='25+val*0.9',scale=$size:flags=bicubic" \
     -f lavfi -i "$(tone 110)" "${x264[@]}" -movflags +faststart "$dongtai/${clips[0]}"
}
# Northern lights: two soft beams turning at one and two turns a clip, a slow hue sway.
aurora() {
  ff -f lavfi -i "gradients=s=$size:r=25:d=10:n=3:speed=$turn:c0=0x03081a:c1=0x14a37a:c2=0x03081a:
       x0=200:y0=300:x1=1700:y1=700,format=gbrp[g1];
     gradients=s=$size:r=25:d=10:n=3:speed=$turn2:c0=0x000000:c1=0x5a28b8:c2=0x000000:
       x0=900:y0=0:x1=1100:y1=1080,format=gbrp[g2];
     [g1][g2]blend=all_mode=screen,hue=H=0.3*sin(2*PI*t/10)" \
     -f lavfi -i "$(tone 220)" "${x264[@]}" "$dongtai/${clips[1]}"
}
# Glowing colonies of the game of life; the last 1.5 s fade into the first frame.
cells() {
  ff -f lavfi -i "life=s=240x135:r=25:mold=6:ratio=0.3:seed=11:life_color=#a8ffe0:death_color=#2f7fd0:
       mold_color=#060c1a,trim=start=6:duration=11.5,setpts=PTS-STARTPTS,scale=960:540:flags=neighbor,
       gblur=sigma=2.5,split[a][b];[a]trim=start=1.5,setpts=PTS-STARTPTS[main];[b]trim=duration=1.5[head];
     [main][head]xfade=transition=fade:duration=1.5:offset=8.5,scale=$size:flags=bicubic,format=yuv420p" \
     -f lavfi -i "$(tone 440)" -t 10 -c:v mpeg4 -q:v 9 -g 250 -c:a pcm_s16le "$dongtai/${clips[2]}"
}
# Bubbles rising in deep water, each column at its own pace and sway.
bubbles() {
  ff -filter_threads 2 -f lavfi -i "color=c=black:s=480x270:r=25:d=10,format=gray,
     geq=lum='st(0,floor(X/48));st(1,mod(X,48)-24-5*sin(2*PI*T/5+ld(0)));
       st(2,mod(Y+4.8*(3+mod(ld(0)*7,4))*T+19*ld(0),48)-24);st(3,hypot(ld(1),ld(2)));st(4,7+2*mod(ld(0)*5,4));
       25+40*(1-Y/H)+170*exp(-pow((ld(3)-ld(4))/1.3,2))+40*lt(ld(3),ld(4))
         +60*exp(-pow(hypot(ld(1)+ld(4)/3,ld(2)+ld(4)/3)/2,2))',
     format=rgb24,lutrgb=r='val*0.55':g='20+val*0.8':b='60+val*0.8',scale=$size:flags=bicubic" \
     -f lavfi -i "$(tone 330)" -c:v libvpx -deadline realtime -cpu-used 6 -b:v 3M -g 250 -c:a libvorbis -shortest \
     "$dongtai/${clips[3]}"
}
pids=()
for clip in waves aurora cells bubbles; do "$clip" & pids+=($!); done
for pid in "${pids[@]}"; do wait "$pid"; done

echo "$want" > "$stamp"
