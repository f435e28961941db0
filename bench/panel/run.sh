#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display, LUMIVANE_* paths).
wine "$LV_BUILD/bench/bench_panel_cpu.exe"
