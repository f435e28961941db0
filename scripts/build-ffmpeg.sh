#!/usr/bin/env bash
# Cross-builds the video engine's decoders for 32-bit Windows from Debian's own source
# packages: dav1d (static, linked into avcodec) and FFmpeg as LGPL shared libraries
# (avformat, avcodec, avutil, swscale, swresample) with only the demuxers, parsers and
# decoders the video list's file patterns need.
#
# Prints the install folder (bin/ DLLs, lib/ import libraries, include/, share/lumivane/
# licence and source notes). The result is cached outside the source tree under a key made
# of both source versions, the compiler and every configure line, so a second build on the
# same machine returns at once and any change rebuilds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=debian-source.sh
source "$root/scripts/debian-source.sh"

host=i686-w64-mingw32
jobs="$(nproc)"
log() { echo "build-ffmpeg: $*" >&2; }

ffmpeg_src="$(lv_debian_source ffmpeg)"
dav1d_src="$(lv_debian_source dav1d)"
ffmpeg_version="$(cd "$ffmpeg_src" && dpkg-parsechangelog -S Version)"
dav1d_version="$(cd "$dav1d_src" && dpkg-parsechangelog -S Version)"

# What the video list's patterns hold: MP4/MOV/3GP, Matroska/WebM, AVI, ASF/WMV, MPEG
# PS/TS/VOB and elementary streams, FLV, OGG, RealMedia and the raw audio formats.
demuxers=(mov matroska avi asf mpegps mpegts mpegvideo m4v h264 hevc vc1 flv ogg rm
          mp3 aac ac3 eac3 wav aiff au amr flac voc)
parsers=(h264 hevc vp8 vp9 av1 mpegvideo mpeg4video vc1 mjpeg h263 vp3 rv30 rv40
         aac aac_latm mpegaudio ac3 opus vorbis flac cook)
decoders=(h264 hevc vp8 vp9 libdav1d mpeg1video mpeg2video mpeg4 h263
          msmpeg4v1 msmpeg4v2 msmpeg4v3 wmv1 wmv2 wmv3 vc1 mjpeg flv vp6 vp6f vp6a
          rv10 rv20 rv30 rv40 theora
          aac aac_latm mp3 mp3float mp2 mp2float mp1 mp1float ac3 eac3 opus vorbis flac
          wmav1 wmav2 wmapro cook amrnb amrwb adpcm_ima_wav adpcm_ms
          pcm_s8 pcm_u8 pcm_s16le pcm_s16be pcm_s24le pcm_s24be pcm_s32le pcm_f32le
          pcm_f64le pcm_alaw pcm_mulaw pcm_dvd pcm_bluray)
join() { local IFS=,; echo "$*"; }

# LGPL only: no --enable-gpl, no --enable-nonfree. Win32 threads, so the DLLs need no
# winpthread; libgcc linked in, so they need no mingw runtime DLL either.
ffmpeg_configure=(
  --enable-cross-compile --cross-prefix=$host- --arch=x86 --target-os=mingw32
  --pkg-config=pkg-config
  --enable-shared --disable-static --disable-programs --disable-doc --disable-debug
  --disable-network --disable-autodetect --enable-w32threads
  --disable-avdevice --disable-avfilter --disable-postproc
  --disable-everything --enable-protocol=file
  --enable-demuxer="$(join "${demuxers[@]}")"
  --enable-parser="$(join "${parsers[@]}")"
  --enable-decoder="$(join "${decoders[@]}")"
  --enable-libdav1d
  --extra-ldflags=-static-libgcc
)
dav1d_options=(--buildtype=release --default-library=static -Denable_tools=false
               -Denable_tests=false -Denable_examples=false -Dlogging=false)
cross_file="[binaries]
c = '$host-gcc'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = 'x86'
cpu = 'i686'
endian = 'little'"

compiler="$($host-gcc --version | head -1)"
key="$(printf '%s\n' "$ffmpeg_version" "$dav1d_version" "$compiler" "${ffmpeg_configure[@]}" \
        "${dav1d_options[@]}" "$cross_file" | sha256sum | cut -c1-16)"
cache="$(lv_cache_dir)/ffmpeg-build"
prefix="$cache/$key"
mkdir -p "$cache"

# Two worktrees may build at once: one builds, the other waits and then finds it done.
exec 9>"$cache/.lock-$key"
flock 9
if [ -f "$prefix/.complete" ]; then
  printf '%s\n' "$prefix"
  exit 0
fi

work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/dav1d" "$work/ffmpeg" "$prefix"
trap 'rm -rf "$work"' EXIT

log "dav1d $dav1d_version for $host ($jobs jobs)"
printf '%s\n' "$cross_file" > "$work/cross.txt"
meson setup "$work/dav1d" "$dav1d_src" --cross-file "$work/cross.txt" --prefix="$prefix" \
  --libdir=lib "${dav1d_options[@]}" > "$work/dav1d.log" 2>&1 || { cat "$work/dav1d.log" >&2; exit 1; }
ninja -C "$work/dav1d" -j "$jobs" install >> "$work/dav1d.log" 2>&1 || { tail -50 "$work/dav1d.log" >&2; exit 1; }

log "FFmpeg $ffmpeg_version for $host ($jobs jobs)"
(
  cd "$work/ffmpeg"
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
  "$ffmpeg_src/configure" --prefix="$prefix" "${ffmpeg_configure[@]}" > configure.log 2>&1 ||
    { tail -30 configure.log ffbuild/config.log >&2; exit 1; }
  make -j "$jobs" > make.log 2>&1 || { tail -50 make.log >&2; exit 1; }
  make install > install.log 2>&1 || { tail -30 install.log >&2; exit 1; }
)
# FFmpeg's mingw install puts the DLLs in bin/ and the import libraries in lib/.
$host-strip --strip-unneeded "$prefix"/bin/*.dll

notes="$prefix/share/lumivane"
mkdir -p "$notes"
cp "$ffmpeg_src/COPYING.LGPLv2.1" "$notes/FFmpeg-LICENSE.txt"
cp "$dav1d_src/COPYING" "$notes/dav1d-LICENSE.txt"
cat > "$notes/FFmpeg-README.txt" <<EOF
The avcodec, avformat, avutil, swscale and swresample DLLs beside the video engine are
FFmpeg, licensed under the GNU Lesser General Public License 2.1 or later
(FFmpeg-LICENSE.txt). AV1 is decoded by dav1d, linked into avcodec, under the BSD
2-clause licence (dav1d-LICENSE.txt). No GPL or non-free parts are enabled.

Built from Debian's own source packages:
  ffmpeg $ffmpeg_version
  dav1d  $dav1d_version
with $compiler.

To rebuild them: on Debian, with deb-src enabled,
  apt-get source ffmpeg=$ffmpeg_version dav1d=$dav1d_version
then build dav1d with meson for $host using this cross file:
$(printf '%s\n' "$cross_file" | sed 's/^/    /')
  meson setup build dav1d-*/ --cross-file cross.txt ${dav1d_options[*]}
  ninja -C build install
and FFmpeg, with PKG_CONFIG_LIBDIR pointing at dav1d's pkgconfig folder:
  ffmpeg-*/configure ${ffmpeg_configure[*]}
  make && make install
The project's scripts/build-ffmpeg.sh does exactly this.
EOF
touch "$prefix/.complete"
log "done: $prefix"
printf '%s\n' "$prefix"
