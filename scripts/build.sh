#!/usr/bin/env bash
# Configures and builds everything into the build folder (LV_BUILD, default build/) and
# stages the run directory <build>/dist/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LV_BUILD:-$root/build}"
# Configured once; after that the build configures again by itself when a CMakeLists.txt
# changes, and a one-line change compiles that file only.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
