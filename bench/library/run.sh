#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display). The fixtures (10 000
# video files, 1000 wallpaper folders with 1080p previews) are made in a temp folder at
# run time and removed afterwards.
wine "$LV_BUILD/bench/bench_library_lists.exe" videos
wine "$LV_BUILD/bench/bench_library_lists.exe" catalog
