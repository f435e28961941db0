#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display).
wine "$LV_BUILD_DIR/bench/bench_settings_kill.exe"
