#!/usr/bin/env bash
# Video engine benchmark: CPU seconds per second of 1080p H.264/AAC playback through
# APlayerCaller.dll, summed over the whole Wine process tree (every process of the bench
# prefix, wineserver included, from /proc), against `ffmpeg -i clip -f null -` on the
# same clip; the working set while playing; CPU while paused.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${LV_BUILD:-$root/build}"
play_seconds=20
pause_seconds=5
clip="$build/bench/video/clip-1080p.mp4"
exe="$build/bench/video/bench_video.exe"
[ -x "$exe" ] || { echo "bench/video: build first (bash scripts/build.sh)" >&2; exit 1; }

if [ ! -s "$clip" ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$((play_seconds + 6))" \
    -f lavfi -i "sine=frequency=440:duration=$((play_seconds + 6))" \
    -pix_fmt yuv420p -c:v libx264 -preset veryfast -b:v 8M -c:a aac "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi

# A prefix of its own, so the /proc sums hold this engine's Wine tree only.
export LV_PREFIX="$build/wineprefix-bench-video"
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix

# CPU ticks per thread of every process whose environment names this prefix, as
# "pid/tid/name:ticks" words; a phase's CPU is the sum of per-thread growth between two
# samples, and the busiest threads say where it went.
cat > "$build/bench/video/cpu.py" <<'PY'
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

inner="$build/bench/video/inner.sh"
cat > "$inner" <<EOF2
set -euo pipefail
source "$root/scripts/wine-env.sh"
lv_start_wineserver
log="$build/bench/video/bench.log"
: > "\$log"
wine "$exe" "\$(winepath -w "$clip")" $play_seconds $pause_seconds > "\$log" 2>/dev/null &
bench=\$!
cpu() { python3 "$build/bench/video/cpu.py" "\$WINEPREFIX"; }
wait_for() { for _ in \$(seq 600); do grep -q "^\$1" "\$log" && return 0; sleep 0.1; done; echo "bench/video: no \$1" >&2; return 1; }
wait_for PLAYING;  t0=\$(date +%s.%N); c0=\$(cpu)
wait_for PLAYED;   t1=\$(date +%s.%N); c1=\$(cpu)
wait_for PAUSED;   t2=\$(date +%s.%N); c2=\$(cpu)
wait_for DONE;     t3=\$(date +%s.%N); c3=\$(cpu)
wait \$bench || true
lv_stop_wineserver
echo "\$t0 \$c0 \$t1 \$c1 \$t2 \$c2 \$t3 \$c3" > "$build/bench/video/samples.txt"
EOF2
# make bench gives a 1920x1080 display; alone, make one.
if [ -n "${DISPLAY:-}" ]; then bash "$inner"
else xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$inner"; fi

read -r t0 c0 t1 c1 t2 c2 t3 c3 < "$build/bench/video/samples.txt"
ticks=$(getconf CLK_TCK)
working_set=$(sed -n 's/^PLAYED working_set_kb=//p' "$build/bench/video/bench.log")

# The reference: ffmpeg decoding the same clip, CPU seconds per second of video.
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip")
reference=$( { /usr/bin/time -f "%U %S" ffmpeg -nostdin -hide_banner -loglevel error -i "$clip" -f null - ; } 2>&1 | tail -1)

python3 - "$t0" "$c0" "$t1" "$c1" "$t2" "$c2" "$t3" "$c3" "$ticks" "$working_set" "$duration" $reference <<'PY'
import sys
t0, c0, t1, c1, t2, c2, t3, c3, ticks, ws, duration, ru, rs = sys.argv[1:]
t0, t1, t2, t3, duration = map(float, (t0, t1, t2, t3, duration))
ticks = int(ticks)
def sample(text):
    return {w.rsplit(":", 1)[0]: int(w.rsplit(":", 1)[1]) for w in text.split(",") if ":" in w}
def growth(before, after):
    before, after = sample(before), sample(after)
    return {key: max(0, t - before.get(key, 0)) for key, t in after.items()}
def busiest(grown, seconds):
    named = {}
    for key, t in grown.items():
        label = key.split("/", 2)[2]
        named[label] = named.get(label, 0) + t
    top = sorted(named.items(), key=lambda item: -item[1])[:4]
    return ", ".join(f"{label} {t / ticks / seconds:.3f}" for label, t in top if t)
playing, idle = growth(c0, c1), growth(c2, c3)
play = sum(playing.values()) / ticks / (t1 - t0)
paused = sum(idle.values()) / ticks / (t3 - t2)
ffmpeg = (float(ru) + float(rs)) / duration
print(f"video 1080p H.264/AAC playback: {play:.3f} CPU s per s (whole Wine tree, {t1 - t0:.1f} s)")
print(f"ffmpeg -f null on the same clip: {ffmpeg:.3f} CPU s per s of video")
print(f"ratio engine / ffmpeg: {play / ffmpeg:.2f}x (goal <= 1.5x)")
print(f"working set while playing: {int(ws) / 1024:.1f} MB")
print(f"paused: {paused:.3f} CPU s per s ({t3 - t2:.1f} s)")
print(f"busiest threads playing (exe/thread CPU s per s): {busiest(playing, t1 - t0)}")
print(f"busiest threads paused: {busiest(idle, t3 - t2)}")
PY
