#!/usr/bin/env bash
# Video engine benchmark, one run, side by side: for 1080p30 H.264/AAC, HEVC/AAC and
# AV1/Opus, the CPU seconds per second of playback and the peak working set of the
# engine's FFmpeg path and of its DirectShow path (forced through the test-only
# LUMIVANE_VIDEO_PATH=directshow), against `ffmpeg -i clip -f null -` on the same clip (the
# decode floor). CPU is summed over the whole Wine process tree of the bench prefix
# (wineserver included) from /proc; where a goal is missed, the busiest threads say where
# the time goes. Goals: H.264 at most 1.3x the floor, working set at most 120 MB.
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

# CPU ticks per thread of every process whose environment names this prefix, as
# "pid/tid/name:ticks" words.
cat > "$here/cpu.py" <<'PY'
import os, sys
prefix = ("WINEPREFIX=" + sys.argv[1]).encode()
words = []
for pid in os.listdir("/proc"):
    if not pid.isdigit():
        continue
    try:
        if prefix not in open(f"/proc/{pid}/environ", "rb").read().split(b"\0"):
            continue
        if "wine" not in os.readlink(f"/proc/{pid}/exe"):
            continue  # this script's own helpers inherit the prefix too
        exe = open(f"/proc/{pid}/stat").read().split("(", 1)[1].rsplit(")", 1)[0]
        for tid in os.listdir(f"/proc/{pid}/task"):
            stat = open(f"/proc/{pid}/task/{tid}/stat").read()
            name = stat.split("(", 1)[1].rsplit(")", 1)[0]
            fields = stat.rsplit(")", 1)[1].split()
            label = (exe + "/" + name).replace(" ", "_").replace(",", "_").replace(":", "_")
            words.append(f"{pid}/{tid}/{label}:{int(fields[11]) + int(fields[12])}")
    except OSError:
        pass
print(",".join(words) or "none")
PY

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
export HERE="$here"
run_all() {
  for clip in clip-1080p.mp4 clip-1080p-hevc.mp4 clip-1080p-av1.mkv; do
    bash "$here/inner.sh" "ffmpeg-$clip" "$here/$clip" ffmpeg $play_seconds $pause_seconds
    bash "$here/inner.sh" "directshow-$clip" "$here/$clip" directshow $play_seconds $pause_seconds
  done
}
# make bench gives a 1920x1080 display; alone, make one.
if [ -n "${DISPLAY:-}" ]; then run_all
else
  # xvfb-run is a sh script, which drops exported bash functions: pass it as text.
  export here play_seconds pause_seconds
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c "$(declare -f run_all); run_all"
fi

# The floor: ffmpeg decoding each clip, CPU seconds per second of video.
floors=()
for clip in clip-1080p.mp4 clip-1080p-hevc.mp4 clip-1080p-av1.mkv; do
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$here/$clip")
  times=$( { /usr/bin/time -f "%U %S" ffmpeg -nostdin -hide_banner -loglevel error -i "$here/$clip" -f null - ; } 2>&1 | tail -1)
  floors+=("$clip:$duration:${times// /:}")
done

python3 - "$here" "$(getconf CLK_TCK)" "${floors[@]}" <<'PY'
import sys
here, ticks = sys.argv[1], int(sys.argv[2])
names = {"clip-1080p.mp4": "H.264/AAC", "clip-1080p-hevc.mp4": "HEVC/AAC", "clip-1080p-av1.mkv": "AV1/Opus"}
def sample(text):
    return {w.rsplit(":", 1)[0]: int(w.rsplit(":", 1)[1]) for w in text.split(",") if ":" in w}
def growth(before, after):
    before, after = sample(before), sample(after)
    return {key: max(0, t - before.get(key, 0)) for key, t in after.items()}
def busiest(grown, seconds, count=6):
    named = {}
    for key, t in grown.items():
        label = key.split("/", 2)[2]
        named[label] = named.get(label, 0) + t
    top = sorted(named.items(), key=lambda item: -item[1])[:count]
    return ", ".join(f"{label} {t / ticks / seconds:.3f}" for label, t in top if t)
def run(label):
    try:
        t0, c0, t1, c1, t2, c2, t3, c3, peak = open(f"{here}/{label}.txt").read().split()
    except (OSError, ValueError):
        return None
    t0, t1, t2, t3 = map(float, (t0, t1, t2, t3))
    playing, idle = growth(c0, c1), growth(c2, c3)
    return {"cpu": sum(playing.values()) / ticks / (t1 - t0), "paused": sum(idle.values()) / ticks / (t3 - t2),
            "peak": int(peak) / 1024, "threads": busiest(playing, t1 - t0)}
print(f"{'clip (1080p30)':<12} {'floor':>6} | {'FFmpeg path':>11} {'ratio':>6} {'peak MB':>8} {'paused':>7} |"
      f" {'DirectShow':>10} {'ratio':>6} {'peak MB':>8} | {'DS/FFmpeg':>9}")
notes = []
for entry in sys.argv[3:]:
    clip, duration, user, system = entry.split(":")
    floor = (float(user) + float(system)) / float(duration)
    ff, ds = run(f"ffmpeg-{clip}"), run(f"directshow-{clip}")
    name = names[clip]
    def cells(r):
        return (f"{r['cpu']:>11.3f} {r['cpu'] / floor:>5.2f}x {r['peak']:>8.1f}") if r else f"{'failed':>11} {'':>6} {'':>8}"
    paused = f"{ff['paused']:>7.3f}" if ff else f"{'':>7}"
    versus = f"{ds['cpu'] / ff['cpu']:>8.2f}x" if ff and ds else f"{'':>9}"
    print(f"{name:<12} {floor:>6.3f} | {cells(ff)} {paused} | {cells(ds).replace(' ' * 0, '')} | {versus}")
    if ff and ((name == "H.264/AAC" and ff["cpu"] / floor > 1.3) or ff["peak"] > 120):
        notes.append(f"{name} FFmpeg path misses a goal; busiest threads (CPU s per s): {ff['threads']}")
print("goals: H.264 FFmpeg path <= 1.30x the floor; peak working set <= 120 MB")
for note in notes:
    print(note)
PY
