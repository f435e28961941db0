#!/usr/bin/env bash
# Installs everything the build, the tests and `make run` need. Idempotent:
# a machine that already has every package returns at once.
set -euo pipefail

packages=(
  wine wine32:i386 wine64
  mingw-w64 g++-mingw-w64-i686-posix
  cmake make googletest nlohmann-json3-dev
  dpkg-dev nasm meson ninja-build pkgconf zip unzip nsis
  xvfb xauth xcompmgr x11-utils xdotool imagemagick xserver-xephyr
  locales fonts-wqy-microhei libc-bin
  ffmpeg
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386
  gstreamer1.0-plugins-bad:i386 gstreamer1.0-plugins-ugly:i386
  gstreamer1.0-libav:i386
  chromium chromium-headless-shell
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine must see code page 936: the locale has to exist, not just be named.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  $SUDO sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
