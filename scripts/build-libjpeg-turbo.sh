#!/usr/bin/env bash
# Cross-builds the TurboJPEG library (libjpeg-turbo with its SIMD code, static) from
# Debian's own source package, into a cache outside the tree keyed by the source version
# and the configure line, and prints the folder holding include/ and lib/.
#   build-libjpeg-turbo.sh TOOLCHAIN_FILE
# A second call with the same version and configure line builds nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$1"
source "$root/scripts/debian-source.sh"
src="$(lv_debian_source libjpeg-turbo)"
version="$(basename "$(dirname "$src")")"

configure=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
  -DWITH_12BIT=OFF -DREQUIRE_SIMD=ON -DWITH_CRT_DLL=OFF
  "-DCMAKE_C_FLAGS=-O2 -mstackrealign"
)
key="$( { echo "$version"; printf '%s\n' "${configure[@]}"; cat "$toolchain"; } | sha1sum | cut -c1-12)"
cache="$(lv_cache_dir)/libjpeg-turbo"
prefix="$cache/$version-$key"
mkdir -p "$cache"

if [ ! -f "$prefix/.built" ]; then
  # Two builds on one machine may ask at once: one builds, the other waits and reuses it.
  exec 9>"$cache/.lock"
  flock 9
  if [ ! -f "$prefix/.built" ]; then
    work="$(mktemp -d "$cache/build.XXXXXX")"
    trap 'rm -rf "$work"' EXIT
    cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$work/unused" \
          "${configure[@]}" >"$work/configure.log" 2>&1 || {
      cat "$work/configure.log" >&2
      exit 1
    }
    cmake --build "$work/build" --target turbojpeg-static -j "$(nproc)" >"$work/build.log" 2>&1 || {
      tail -50 "$work/build.log" >&2
      exit 1
    }
    rm -rf "$prefix"
    mkdir -p "$work/out/include" "$work/out/lib"
    cp "$work/build/libturbojpeg.a" "$work/out/lib/"
    cp "$src/turbojpeg.h" "$work/out/include/"
    cp "$src/LICENSE.md" "$work/out/"
    touch "$work/out/.built"
    mv "$work/out" "$prefix"
  fi
fi
printf '%s\n' "$prefix"
