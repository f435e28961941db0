#!/usr/bin/env bash
# make run's first wallpaper: writes build/dist/Settings.ini choosing a sample, so the
# program restores it at start. WALLPAPER=video (default) or web picks the kind; an
# existing Settings.ini is kept unless WALLPAPER is given.
set -euo pipefail
dist="$1"
kind="${WALLPAPER:-}"
settings="$dist/Settings.ini"
[ -f "$settings" ] && [ -z "$kind" ] && exit 0
windist="Z:$(printf '%s' "$dist" | tr '/' '\\')"
case "${kind:-video}" in
  web)   mode=0; last="$windist\\weidong\\aurora\\index.html" ;;
  video) mode=1; last="$windist\\dongtai\\海浪 Waves.mp4" ;;
  *) echo "seed-settings: WALLPAPER is video or web" >&2; exit 2 ;;
esac
# The file is GBK with CRLF line ends, as the program writes it.
printf '[Catalog]\r\n动态壁纸=%s\r\nCatalog=%s\r\n音量=30\r\n' "$mode" "$last" | iconv -f UTF-8 -t GBK > "$settings"
