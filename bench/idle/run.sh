#!/usr/bin/env bash
# Inside scripts/bench.sh's environment (Wine prefix, X display of 1920x1080).
exec python3 "$LUMIVANE_SOURCE/bench/idle/idle.py"
