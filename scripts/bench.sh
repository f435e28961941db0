#!/usr/bin/env bash
# make bench: builds, then runs every bench/*/run.sh; each prints its own ratios.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
for run in "$root"/bench/*/run.sh; do
  [ -f "$run" ] || continue
  echo "== $(basename "$(dirname "$run")")"
  bash "$run"
done
