#!/usr/bin/env bash
# Configures and builds everything into the build folder (LV_BUILD, default build/) and
# stages the run directory <build>/dist/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LV_BUILD:-$root/build}"
# Configure every time: subsystem folders are picked up by whether they exist.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
