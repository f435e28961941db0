#!/usr/bin/env bash
# make test: installs what is missing, builds, and runs every test under Wine on a
# fresh prefix inside Xvfb with a compositor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export LV_BUILD="${LV_BUILD:-$root/build}"
bash "$root/scripts/prepare.sh"
# The package tests install and unpack what make dist leaves.
bash "$root/scripts/dist.sh" --no-prepare >/dev/null

export LV_PREFIX="$LV_BUILD/wineprefix-test"
rm -rf "$LV_PREFIX" "$LV_PREFIX.home"
mkdir -p "$LV_BUILD/shots"
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix

exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$root/scripts/test-inside-x.sh" "$@"
