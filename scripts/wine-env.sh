#!/usr/bin/env bash
# Source this: sets up a Wine prefix for Lumivane (code page 936, CJK font, GDI
# rendering, a null sound device) and exports the environment to run it.
#   LV_BUILD    build folder (default build/)
#   LV_PREFIX   prefix folder (default <build>/wineprefix)
_lv_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export LV_ROOT="$_lv_root"
export LV_BUILD="${LV_BUILD:-$_lv_root/build}"
export WINEPREFIX="${LV_PREFIX:-$LV_BUILD/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
# winedbg off: a crashing test then fails at once instead of waiting for a debugger.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d;winebrowser.exe=d;winedbg.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export HOME="$WINEPREFIX.home"
mkdir -p "$HOME"
# Audio goes through ALSA; a null device exercises the audio path without hardware.
[ -f "$HOME/.asoundrc" ] || printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"

lv_wine_prefix_ready() { [ -f "$WINEPREFIX/.lumivane-ready" ]; }

lv_make_wine_prefix() {
  lv_wine_prefix_ready && return 0
  echo "wine-env: creating prefix $WINEPREFIX" >&2
  rm -rf "$WINEPREFIX"
  DISPLAY= wineboot --init >/dev/null 2>&1
  wineserver -w
  local reg="$WINEPREFIX/lumivane.reg"
  cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Direct3D]
"renderer"="gdi"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"
"Managed"="N"

; No game controllers: winebus would poll SDL and udev for them once a millisecond.
[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\winebus]
"Enable SDL"=dword:00000000
"DisableHidraw"=dword:00000001
"DisableInput"=dword:00000001

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"
REG
  # 宋体 in GBK, written by iconv so this file stays UTF-8.
  printf '"%s"="WenQuanYi Micro Hei"\n' "$(printf '宋体' | iconv -f UTF-8 -t GBK)" >> "$reg"
  printf '"%s"="WenQuanYi Micro Hei"\n' "$(printf '微软雅黑' | iconv -f UTF-8 -t GBK)" >> "$reg"
  DISPLAY= wine regedit /S "$reg" >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.lumivane-ready"
}

lv_start_wineserver() {
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 || true
}

lv_stop_wineserver() { wineserver -k 2>/dev/null || true; }
