#!/usr/bin/env bash
# Source this: fetches Debian's own source package of a library we cross-build, into a
# cache outside the source tree, so a second build on the same machine fetches nothing.
#   lv_cache_dir              prints the cache folder (LV_CACHE, default ~/.cache/lumivane)
#   lv_debian_source PACKAGE  prints the unpacked source folder of PACKAGE's candidate version
# Build scripts key their own build output by the version and their configure line.

lv_cache_dir() {
  local dir="${LV_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivane}"
  mkdir -p "$dir" && printf '%s\n' "$dir"
}

# Adds deb-src to the Types: line of the installed suite's deb822 entries, once.
_lv_enable_deb_src() {
  local sources=/etc/apt/sources.list.d/debian.sources SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if [ -f "$sources" ] && ! grep -q '^Types:.*deb-src' "$sources"; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
    $SUDO apt-get update -qq
  elif [ ! -f "$sources" ] && ! grep -rqs '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local suite
    suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    echo "deb-src http://deb.debian.org/debian $suite main" | $SUDO tee /etc/apt/sources.list.d/lumivane-src.list >/dev/null
    $SUDO apt-get update -qq
  fi
}

lv_debian_source() {
  local package="$1" version cache dir
  _lv_enable_deb_src
  version="$(apt-cache showsrc "$package" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)"
  if [ -z "$version" ]; then
    echo "debian-source: no source package $package" >&2
    return 1
  fi
  cache="$(lv_cache_dir)/src/$package-${version//:/_}"
  if [ ! -f "$cache/.unpacked" ]; then
    rm -rf "$cache" && mkdir -p "$cache"
    (cd "$cache" && apt-get source -qq "$package=$version" >/dev/null 2>&1) || {
      echo "debian-source: apt-get source $package=$version failed" >&2
      return 1
    }
    touch "$cache/.unpacked"
  fi
  dir="$(find "$cache" -mindepth 1 -maxdepth 1 -type d | head -1)"
  printf '%s\n' "$dir"
}
