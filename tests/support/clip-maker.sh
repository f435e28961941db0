# Sourced by the test scripts that make clips: `make NAME ffmpeg-arguments...` writes
# "$out/NAME" once (a clip already there is kept), through a partial file so a killed
# run never leaves half a clip behind. The caller sets $out.
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
make() {  # name, ffmpeg arguments...
  local name="$1"; shift
  [ -s "$out/$name" ] && return 0
  local tmp="$out/.partial-$$-$name"
  ff "$@" "$tmp" && mv -f "$tmp" "$out/$name"
}
