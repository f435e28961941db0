#!/usr/bin/env bash
# make test: installs what is missing, builds, makes a fresh template Wine prefix and runs
# every test with ctest side by side, each test program on an X server, compositor and
# Wine server of its own (scripts/own-desktop.sh, the build's cross-compiling emulator).
# Arguments go to ctest (e.g. -R 'web\.').
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export LV_BUILD="${LV_BUILD:-$root/build}"
bash "$root/scripts/prepare.sh"
# The package tests install and unpack what make dist leaves.
bash "$root/scripts/dist.sh" --no-prepare >/dev/null

export LV_TEMPLATE_PREFIX="$LV_BUILD/wineprefix-test"
rm -rf "$LV_TEMPLATE_PREFIX" "$LV_TEMPLATE_PREFIX.home" "$LV_BUILD/test-run"
mkdir -p "$LV_BUILD/shots" "$LV_BUILD/test-run"
# The Wine environment (locale, DLL overrides) for everything ctest runs; the template is
# WINEPREFIX for scripts that copy it themselves (own-desktop.sh gives each test its own).
export LV_PREFIX="$LV_TEMPLATE_PREFIX"
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
lv_make_wine_prefix

# A test that ctest ended at its time limit cannot stop its own servers: end them here.
end_left_servers() {
  local work
  for work in "$LV_BUILD"/test-run/*/; do
    # A server that is already gone is what we want; its failure must not become the run's.
    if [ -d "$work/prefix" ]; then WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true; fi
    if [ -f "$work/xvfb.pid" ]; then kill "$(cat "$work/xvfb.pid")" 2>/dev/null || true; fi
  done
}
# The exit status stays ctest's: a trap that ends on a failed command would replace it.
on_exit() {
  local status=$?
  set +e
  end_left_servers
  exit "$status"
}
trap on_exit EXIT

cd "$LV_BUILD"
# In CI a failed test runs once more, and both runs stay in the output: a few end-to-end
# cases still fail now and then on a loaded machine (no wallpaper behind the first new
# desktop after a shell kill; a page after the dialogs page that does not show for 30 s;
# the panel's shadow bands in e2e.tray), and are being looked into. Locally every failure
# stands, so they stay in sight.
retry=()
[ "${CI:-}" = "true" ] && retry=(--repeat until-pass:2)
ctest --output-on-failure -j "$(nproc)" --timeout 600 "${retry[@]}" "$@"
