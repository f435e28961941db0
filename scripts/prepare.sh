#!/usr/bin/env bash
# What make run, make test and make bench share: install what is missing, build, and
# stage the sample library into build/dist/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export LV_BUILD="${LV_BUILD:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
if [ -x "$root/scripts/make-samples.sh" ]; then bash "$root/scripts/make-samples.sh"; fi
