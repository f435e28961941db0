#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display).
wine "$LV_BUILD/bench/bench_settings_kill.exe"
