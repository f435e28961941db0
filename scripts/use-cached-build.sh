#!/usr/bin/env bash
# A build step: runs a cached build script (which prints its install folder in the cache)
# and copies that folder's contents into DEST in the build folder, where the build's
# imported targets point.
#   use-cached-build.sh DEST SCRIPT [ARGUMENTS...]
# The copy is made again only when the script names another folder, so a build with an
# unchanged cache touches nothing and links nothing again.
set -euo pipefail
dest="$1"
shift
prefix="$(bash "$@")"
if [ ! -d "$prefix" ]; then
  echo "use-cached-build: $* printed no folder ($prefix)" >&2
  exit 1
fi
mkdir -p "$dest"
if [ "$(cat "$dest/.source" 2>/dev/null)" != "$prefix" ]; then
  # The record goes last: a copy cut short is made again by the next build.
  rm -f "$dest/.source"
  find "$dest" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
  cp -a "$prefix/." "$dest/"
  printf '%s\n' "$prefix" > "$dest/.source"
fi
