#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display of 1920x1080).
wine "$LV_BUILD/bench/web/bench_web_browser.exe"
# The browser ends by itself once the program has gone.
for _ in $(seq 1 20); do
  ps -eo args= | grep -F -- "--user-data-dir=$LV_BUILD/bench/web/" | grep -qv grep || exit 0
  sleep 0.5
done
echo "browser processes were left running"; exit 1
