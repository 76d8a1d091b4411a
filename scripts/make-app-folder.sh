#!/bin/sh
# Assembles the device's app folder from an aarch64 build: the program, the
# launcher's files and the bundled static programs (built from Debian's
# sources on first use, then cached).
#
#   scripts/make-app-folder.sh [--cached] BUILD_DIR OUT_FOLDER
#
# BUILD_DIR is an aarch64 build with va-vu and va-vu-icon (build/aarch64);
# OUT_FOLDER is replaced by the folder that goes into Apps/ as va-vu/. With
# --cached nothing is built or fetched: the programs already in the cache are
# used, and the script exits with 77 when one is missing (for tests).
set -eu
cached=""
if [ "${1:-}" = --cached ]; then
    cached=yes
    shift
fi
[ $# = 2 ] || { echo "usage: $0 [--cached] BUILD_DIR OUT_FOLDER" >&2; exit 2; }
build=$1 app=$2
root=$(cd "$(dirname "$0")/.." && pwd)
program_prefix() {
    if [ -z "$cached" ]; then
        "$root/scripts/build-device-deps.sh" "$1"
        return
    fi
    cache=$(
        . "$root/scripts/device/common.sh"
        echo "$DEVICE_CACHE"
    )
    [ -x "$cache/$1/bin/$1" ] || { echo "no cached device build of $1" >&2; exit 77; }
    echo "$cache/$1"
}
ffmpeg=$(program_prefix ffmpeg)
aplay=$(program_prefix aplay)
curl=$(program_prefix curl)

rm -rf "$app"
mkdir -p "$app/bin"
strip_into() {
    aarch64-linux-gnu-strip -o "$2" "$1"
    chmod 0755 "$2"
}
strip_into "$build/src/main/va-vu" "$app/va-vu"
strip_into "$ffmpeg/bin/ffmpeg" "$app/bin/ffmpeg"
strip_into "$aplay/bin/aplay" "$app/bin/aplay"
strip_into "$curl/bin/curl" "$app/bin/curl"
cp "$root/launch.sh" "$app/launch.sh"
cp "$root"/bin/* "$app/bin/"
chmod 0755 "$app/launch.sh" "$app/bin/"*
# The icon is drawn by the cross-built tool itself, through qemu.
qemu-aarch64 "$build/tools/icon/va-vu-icon" "$app/icon.png"
cat >"$app/config.json" <<JSON
{
  "label": "VA-VU",
  "icon": "icon.png",
  "launch": "launch.sh",
  "description": "Truyền hình trực tiếp Việt Nam và quốc tế"
}
JSON
