#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display of 1920x1080).
wine "$LV_BUILD/bench/web/bench_web_sound_levels.exe"
wine "$LV_BUILD/bench/web/bench_web_browser.exe"
# The two pacing methods, the browser's side alone (natively, as the bridge runs it).
here="$(cd "$(dirname "$0")" && pwd)"
python3 "$here/pacing_methods.py" "$here/animated-1080p.html" 30 || echo "(pacing methods not measured)"
# The ways of taking the frames, beside the same page in an ordinary window, and the memory.
python3 "$here/capture_options.py" "$here/animated-1080p.html" 30 || echo "(capture options not measured)"
# The program on the user's path beside the page in an ordinary Chromium window.
python3 "$here/real_path_web.py" || echo "(the web wallpaper on the user's path not measured)"
# The browser ends by itself once the program has gone.
for _ in $(seq 1 20); do
  ps -eo args= | grep -F -- "--user-data-dir=$LV_BUILD/bench/web/" | grep -qv grep || exit 0
  sleep 0.5
done
echo "browser processes were left running"; exit 1
