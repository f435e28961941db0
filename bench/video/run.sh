#!/usr/bin/env bash
# Video engine benchmark, one run, side by side: for 1080p30 H.264/AAC, HEVC/AAC and
# AV1/Opus, the CPU seconds per second of playback and the peak working set of
#  - the program on the user's path: Lumivane.exe with the clip as its wallpaper, drawn
#    into the desktop stand-in's window behind its icons (bench/video/real_path.py);
#  - the engine in a window of its own (bench_video.exe), FFmpeg path and DirectShow path
#    (forced through the test-only LUMIVANE_VIDEO_PATH=directshow);
# against three floors: `ffmpeg -i clip -f null -` natively (automatic threads, and the
# engine's thread count) and our own 32-bit FFmpeg build decoding the video alone under
# Wine (bench/video/DecodeFloor.cpp: no display, no conversion, no sound). CPU is summed
# over the bench prefix's Wine processes (wineserver included, the stand-in apart) and,
# apart, the X server and compositor of the display; where a goal is missed, the
# busiest threads say where the time goes. Goals: the program on its path at most 1.25x
# the 32-bit floor, its working set at most 120 MB.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${LV_BUILD:-$root/build}"
here="$build/bench/video"
play_seconds=20
pause_seconds=4
exe="$here/bench_video.exe"
[ -x "$exe" ] || { echo "bench/video: build first (bash scripts/build.sh)" >&2; exit 1; }

make_clip() {  # name, video codec arguments..., then -- audio codec arguments
  local name="$1"; shift
  [ -s "$here/$name" ] && return 0
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$((play_seconds + 6))" \
    -f lavfi -i "sine=frequency=440:duration=$((play_seconds + 6))" \
    -pix_fmt yuv420p "$@" "$here/tmp-$name"
  mv "$here/tmp-$name" "$here/$name"
}
make_clip clip-1080p.mp4 -c:v libx264 -preset veryfast -b:v 8M -c:a aac
make_clip clip-1080p-hevc.mp4 -c:v libx265 -preset ultrafast -x265-params log-level=error -b:v 6M -tag:v hvc1 -c:a aac
make_clip clip-1080p-av1.mkv -c:v libsvtav1 -preset 12 -b:v 5M -c:a libopus

# A prefix of its own, so the /proc sums hold this engine's Wine tree only.
export LV_PREFIX="$build/wineprefix-bench-video"
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix

cp "$root/bench/video/cpu.py" "$here/cpu.py"

# One playback: writes "<t0> <c0> <t1> <c1> <t2> <c2> <t3> <c3> <peak_kb>" to $here/<label>.txt.
cat > "$here/inner.sh" <<'SH'
set -euo pipefail
label="$1" clip="$2" path="$3" play="$4" pause="$5"
source "$LV_ROOT/scripts/wine-env.sh"
lv_start_wineserver
log="$HERE/$label.log"
: > "$log"
LUMIVANE_VIDEO_PATH="$path" wine "$HERE/bench_video.exe" "$(winepath -w "$clip")" "$play" "$pause" > "$log" 2>/dev/null &
bench=$!
cpu() { python3 "$HERE/cpu.py" "$WINEPREFIX"; }
wait_for() { for _ in $(seq 600); do grep -q "^$1" "$log" && return 0; sleep 0.1; done; echo "bench/video: no $1 ($label)" >&2; return 1; }
wait_for PLAYING;  t0=$(date +%s.%N); c0=$(cpu)
wait_for PLAYED;   t1=$(date +%s.%N); c1=$(cpu)
wait_for PAUSED;   t2=$(date +%s.%N); c2=$(cpu)
wait_for DONE;     t3=$(date +%s.%N); c3=$(cpu)
wait $bench || true
lv_stop_wineserver
peak=$(sed -n 's/^PLAYED .*peak_kb=//p' "$log")
echo "$t0 $c0 $t1 $c1 $t2 $c2 $t3 $c3 $peak" > "$HERE/$label.txt"
SH
# The program on the user's path: the same figures from Lumivane.exe in the stand-in.
cat > "$here/inner-program.sh" <<'SH'
set -euo pipefail
label="$1" clip="$2" play="$3" pause="$4"
source "$LV_ROOT/scripts/wine-env.sh"
lv_start_wineserver
python3 "$LUMIVANE_SOURCE/bench/video/real_path.py" "$HERE" "$label" "$clip" "$play" "$pause" || true
lv_stop_wineserver
SH
# 32-bit floor: our FFmpeg build decoding the video alone, CPU s per s of video.
cat > "$here/inner-floor.sh" <<'SH'
set -euo pipefail
label="$1" clip="$2"
source "$LV_ROOT/scripts/wine-env.sh"
lv_start_wineserver
wine "$HERE/decode-floor.exe" "$(winepath -w "$clip")" 2>/dev/null | tr -d '\r' | sed -n 's/^DECODED .*per_second=//p' > "$HERE/$label.txt" || true
lv_stop_wineserver
SH
export HERE="$here"
export LUMIVANE_BUILD="${LUMIVANE_BUILD:-$build}" LUMIVANE_DIST="${LUMIVANE_DIST:-$build/dist}" LUMIVANE_SOURCE="$root"
clips="clip-1080p.mp4 clip-1080p-hevc.mp4 clip-1080p-av1.mkv"
run_all() {
  for clip in $clips; do
    rm -f "$here"/*"-$clip.txt"
    bash "$here/inner.sh" "ffmpeg-$clip" "$here/$clip" ffmpeg $play_seconds $pause_seconds
    bash "$here/inner-program.sh" "program-$clip" "$here/$clip" $play_seconds $pause_seconds
    bash "$here/inner.sh" "directshow-$clip" "$here/$clip" directshow $play_seconds $pause_seconds
    bash "$here/inner-floor.sh" "floor32-$clip" "$here/$clip"
  done
}
# make bench gives a 1920x1080 display; alone, make one.
if [ -n "${DISPLAY:-}" ]; then run_all
else
  # xvfb-run is a sh script, which drops exported bash functions: pass it as text.
  export here play_seconds pause_seconds clips
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c "$(declare -f run_all); run_all"
fi

# The native floors: ffmpeg decoding each clip, CPU seconds per second of video, with its
# automatic threads and with the engine's (two frame threads; dav1d on one).
native() {  # clip, then ffmpeg input options
  local clip="$1"; shift
  local times
  times=$( { /usr/bin/time -f "%U %S" ffmpeg -nostdin -hide_banner -loglevel error "$@" -i "$here/$clip" -f null - ; } 2>&1 | tail -1)
  echo "${times// /:}"
}
floors=()
for clip in $clips; do
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$here/$clip")
  threads=2
  [[ "$clip" == *av1* ]] && threads=1
  floors+=("$clip:$duration:$(native "$clip"):$(native "$clip" -threads $threads)")
done

python3 - "$here" "$(getconf CLK_TCK)" "${floors[@]}" <<'PY'
import sys
here, ticks = sys.argv[1], int(sys.argv[2])
names = {"clip-1080p.mp4": "H.264/AAC", "clip-1080p-hevc.mp4": "HEVC/AAC", "clip-1080p-av1.mkv": "AV1/Opus"}
GOAL_FLOOR32, GOAL_PEAK_MB = 1.25, 120
def sample(text):
    return {w.rsplit(":", 1)[0]: int(w.rsplit(":", 1)[1]) for w in text.split(",") if ":" in w}
def growth(before, after):
    before, after = sample(before), sample(after)
    return {key: max(0, t - before.get(key, 0)) for key, t in after.items()}
def label_of(key):
    return key.split("/", 2)[2]
def busiest(grown, seconds, count=8):
    named = {}
    for key, t in grown.items():
        named[label_of(key)] = named.get(label_of(key), 0) + t
    top = sorted(named.items(), key=lambda item: -item[1])[:count]
    return ", ".join(f"{label} {t / ticks / seconds:.3f}" for label, t in top if t)
def split(grown, seconds):
    """CPU s per s: the Wine processes but the stand-in (and the browser the program keeps
    ready for a web wallpaper), and the X server apart."""
    x = sum(t for k, t in grown.items() if label_of(k).startswith("X/"))
    apart = sum(t for k, t in grown.items() if label_of(k).startswith(("desktop-shell", "chromium/")))
    wine = sum(grown.values()) - x - apart
    return wine / ticks / seconds, x / ticks / seconds
def run(label):
    try:
        t0, c0, t1, c1, t2, c2, t3, c3, peak = open(f"{here}/{label}.txt").read().split()
    except (OSError, ValueError):
        return None
    t0, t1, t2, t3 = map(float, (t0, t1, t2, t3))
    playing, idle = growth(c0, c1), growth(c2, c3)
    cpu, x = split(playing, t1 - t0)
    paused, paused_x = split(idle, t3 - t2)
    return {"cpu": cpu, "x": x, "paused": paused, "peak": int(peak) / 1024, "threads": busiest(playing, t1 - t0)}
def floor32(clip):
    try:
        return float(open(f"{here}/floor32-{clip}.txt").read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
def ratio(a, b):
    return f"{a / b:5.2f}x" if a is not None and b else "    -"
print("CPU seconds per second of 1080p30 playback; X = the X server and compositor, apart;"
      " ratios against the floors")
print(f"{'clip':<10} {'native':>6} {'native':>6} {'ours':>6} |"
      f" {'path':<18} {'CPU':>6} {'X':>6} {'/32-bit':>7} {'/native':>7} {'/same-thr':>9} {'+X/32':>6}"
      f" {'peak MB':>7} {'paused':>6}")
print(f"{'':<10} {'auto':>6} {'our-th':>6} {'32-bit':>6} |")
notes = []
for entry in sys.argv[3:]:
    clip, duration, user, system, user2, system2 = entry.split(":")
    native = (float(user) + float(system)) / float(duration)
    native_ours = (float(user2) + float(system2)) / float(duration)
    ours = floor32(clip)
    name = names[clip]
    floors = f"{name:<10} {native:>6.3f} {native_ours:>6.3f} {ours if ours else 0:>6.3f} |"
    for label, title in (("program", "program, desktop"), ("ffmpeg", "own window, FFmpeg"),
                         ("directshow", "own window, DShow")):
        r = run(f"{label}-{clip}")
        if not r:
            print(f"{floors} {title:<18} {'failed':>6}")
        else:
            print(f"{floors} {title:<18} {r['cpu']:>6.3f} {r['x']:>6.3f} {ratio(r['cpu'], ours):>7}"
                  f" {ratio(r['cpu'], native):>7} {ratio(r['cpu'], native_ours):>9} {ratio(r['cpu'] + r['x'], ours):>6}"
                  f" {r['peak']:>7.1f} {r['paused']:>6.3f}")
        floors = f"{'':<10} {'':>6} {'':>6} {'':>6} |"
        if label == "program" and r:
            over = []
            if ours and r["cpu"] / ours > GOAL_FLOOR32:
                over.append(f"{r['cpu'] / ours:.2f}x the 32-bit floor")
            if r["peak"] > GOAL_PEAK_MB:
                over.append(f"{r['peak']:.0f} MB")
            verdict = "ok" if not over else "OVER (" + ", ".join(over) + ")"
            notes.append(f"{name}: program on its path {verdict}; busiest threads (CPU s per s): {r['threads']}")
print(f"goals: the program on its path <= {GOAL_FLOOR32:.2f}x our 32-bit decode floor, peak working set"
      f" <= {GOAL_PEAK_MB} MB")
for note in notes:
    print(note)
PY
