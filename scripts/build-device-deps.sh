#!/bin/sh
# Builds what the device needs from Debian's own source packages, statically
# for aarch64, and prints each install prefix. Cached outside the checkout
# (VAVU_DEVICE_CACHE, default ~/.cache/va-vu/device), keyed by the source
# version and the recipe, so a second run only prints the prefixes.
#
#   scripts/build-device-deps.sh libzip
#   scripts/build-device-deps.sh ffmpeg aplay curl    the bundled programs,
#                                                     each in PREFIX/bin
. "$(dirname "$0")/device/common.sh"
[ $# -gt 0 ] || { echo "usage: $0 RECIPE..." >&2; exit 2; }
mkdir -p "$DEVICE_CACHE"
for recipe in "$@"; do
    device_build "$recipe"
done
