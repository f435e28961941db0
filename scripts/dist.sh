#!/usr/bin/env bash
# make dist: the portable zip and the per-user installer, both from the run directory as
# make run stages it, without test or tool binaries and without anything a run leaves.
#   build/Lumivane-<version>-portable.zip   build/Lumivane-<version>-setup.exe
# --no-prepare skips the build (make test has just built).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LV_BUILD:-$root/build}"
[ "${1:-}" = "--no-prepare" ] || bash "$root/scripts/prepare.sh"
command -v makensis >/dev/null || { echo "dist: makensis is missing (scripts/install-deps.sh)" >&2; exit 1; }

version="$(tr -d '[:space:]' < "$build/version.txt")"
name="Lumivane-$version"
work="$build/package"
stage="$work/Lumivane"
rm -rf "$work"
mkdir -p "$stage"

# What a run writes beside the program, and what only tests and tools use.
cp -a "$build/dist/." "$stage/"
rm -rf "$stage/tools" "$stage/Settings.ini" "$stage"/Lumivane.log* "$stage/Cache" "$stage/UserData" \
       "$stage/.samples-stamp"
# Windows readers expect the system code page and CRLF.
sed "s/@VERSION@/$version/" "$root/package/README.txt" | sed 's/$/\r/' | iconv -f UTF-8 -t GBK > "$stage/README.txt"

# The portable zip unpacks into one folder named after the release. Python's zipfile marks
# names as UTF-8 (flag bit 11), which Windows reads; Debian's zip leaves them unmarked,
# and Chinese Windows would read them as GBK.
zip_file="$build/$name-portable.zip"
python3 - "$stage" "$name" "$zip_file" <<'PY'
import os, sys, zipfile
stage, top, out = sys.argv[1:]
with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.write(stage, top + "/")
    for folder, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(dirs):
            path = os.path.join(folder, name)
            z.write(path, top + "/" + os.path.relpath(path, stage) + "/")
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, top + "/" + os.path.relpath(path, stage))
os.replace(out + ".part", out)
PY

# The uninstaller removes exactly our files, deepest folders last, so that anything the
# user added to the library folders stays until they agree to remove it.
list="$work/files.nsh"
# NSIS reads "$" as the start of a variable.
winpath() { printf '%s' "$1" | tr '/' '\\' | sed 's/\$/$$/g'; }
{
  (cd "$stage" && find . -type f -printf '%P\n' | LC_ALL=C sort) | while IFS= read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "$(winpath "$f")"
  done
  (cd "$stage" && find . -mindepth 1 -type d -printf '%d %P\n' | LC_ALL=C sort -rn | cut -d' ' -f2-) | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "$(winpath "$d")"
  done
} > "$list"

setup_file="$build/$name-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DFILELIST="$list" \
  -DICON="$build/assets/program.ico" -DOUTFILE="$setup_file" "$root/package/Lumivane.nsi"
echo "dist: $zip_file"
echo "dist: $setup_file"
