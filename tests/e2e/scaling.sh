#!/usr/bin/env bash
# The panel at 100, 125, 150 and 200 % display scaling. Wine takes its system DPI from
# the prefix's LogPixels when its server starts, so each DPI runs in a copy of the test
# prefix with a Wine server and an X display of its own (2560 x 1600, room for the panel
# at 200 %), all four at once: one start of the program each
# (ScalingTest.cpp). Then the panel's pictures at each scale, scaled down to 100 %, are
# compared with those at 100 %, and the panel moved to another DPI with the panel started
# at that DPI.
#   scaling.sh TEST_PROGRAM
set -uo pipefail
program="$1"
build="${LUMIVANE_BUILD:?}"
shots="$build/shots"
work="$build/scaling"
base="${WINEPREFIX:?}"
dpis=(96 120 144 192)
# Mean difference per channel (of 255) allowed between a picture scaled to 100 % and
# the one drawn at 100 %, and between two pictures drawn at the same scale.
max_scaled_difference=6
max_same_scale_difference=2
rm -rf "$work"
mkdir -p "$work" "$shots"
# The web wallpaper's preview: one colour, which the test finds on screen.
convert -size 600x400 'xc:rgb(200,30,120)' -quality 95 "$work/preview.jpg"
export LV_SCALING_PREVIEW="$work/preview.jpg"

run_at() {  # dpi
  local dpi=$1 prefix="$work/prefix-$1" w=2560 h=1600
  cp -a "$base" "$prefix"
  export WINEPREFIX="$prefix"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$dpi" > "$prefix/dpi.reg"
  DISPLAY= wine regedit /S "$prefix/dpi.reg" >/dev/null 2>&1
  wineserver -w
  Xvfb -displayfd 3 -screen 0 "${w}x${h}x24" -nolisten tcp 3>"$work/display-$dpi" >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display-$dpi" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display-$dpi")"
  xcompmgr >/dev/null 2>&1 &
  local compositor=$!
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
  wine explorer.exe /desktop >/dev/null 2>&1 &
  LV_SCALING_DPI=$dpi wine "$program" >"$work/$dpi.log" 2>&1
  local rc=$?
  wineserver -k 2>/dev/null
  kill "$compositor" "$xvfb" 2>/dev/null
  wait "$compositor" "$xvfb" 2>/dev/null
  rm -rf "$prefix"
  return $rc
}

declare -A pids
for dpi in "${dpis[@]}"; do
  run_at "$dpi" &
  pids[$dpi]=$!
done
failed=0
for dpi in "${dpis[@]}"; do
  if ! wait "${pids[$dpi]}"; then
    echo "scaling: the panel at $dpi DPI failed:"
    failed=1
  fi
  sed "s/^/  [$dpi] /" "$work/$dpi.log"
done

# Panel pictures are saved as PPM by the test; kept as PNG.
for ppm in "$shots"/scaling-*.ppm; do
  [ -e "$ppm" ] && convert "$ppm" "${ppm%.ppm}.png" && rm -f "$ppm"
done

difference() {  # a b: mean absolute difference per channel, of 255
  compare -metric MAE "$1" "$2" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/' | awk '{ printf "%.2f", $1 * 255 }'
}
check() {  # what, a, b, limit
  if [ ! -e "$2" ] || [ ! -e "$3" ]; then
    echo "scaling: $1: no picture ($(basename "$2"), $(basename "$3"))"
    failed=1
    return
  fi
  local d
  d=$(difference "$2" "$3")
  echo "scaling: $1: mean difference per channel $d of 255 (at most $4)"
  awk -v d="$d" -v m="$4" 'BEGIN { exit !(d <= m) }' || failed=1
}
for kind in video web; do
  full="$shots/scaling-96-$kind.png"
  for dpi in 120 144 192; do
    shot="$shots/scaling-$dpi-$kind.png"
    [ -e "$shot" ] && [ -e "$full" ] &&
      convert "$shot" -resize "$(identify -format '%wx%h' "$full")!" "$work/$dpi-$kind-at-100.png"
    check "$kind layout at $dpi DPI, scaled to 100 %" "$work/$dpi-$kind-at-100.png" "$full" "$max_scaled_difference"
  done
done
check "web layout moved from 96 to 192 DPI, against started at 192" "$shots/scaling-96-web-moved-to-192.png" \
  "$shots/scaling-192-web.png" "$max_same_scale_difference"
for dpi in 120 144 192; do
  check "video layout moved from $dpi to 96 DPI, against started at 96" "$shots/scaling-$dpi-video-moved-to-96.png" \
    "$shots/scaling-96-video.png" "$max_same_scale_difference"
done
exit $failed
