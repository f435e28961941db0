#!/usr/bin/env bash
# make bench: builds, then runs every bench/*/run.sh; each prints its own ratios.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
rc=0
for run in "$root"/bench/*/run.sh; do
  [ -f "$run" ] || continue
  echo "== ${run#$root/}"
  bash "$run" || rc=1
done
exit $rc
