#!/bin/sh
# Installs the Debian packages the build and the tests need (SDL2 for the
# simulator's desktop window; Xvfb and the X11 client libraries for its
# tests). Idempotent: when everything is present nothing is fetched, so it
# also works offline.
#
#   scripts/install-deps.sh          build, run and test
#   scripts/install-deps.sh fuzz     also clang 16 for the libFuzzer targets
#   scripts/install-deps.sh tools    also what the maintainer tools and the
#                                    instruction-count benchmark use
#   scripts/install-deps.sh aarch64  also the cross compiler and arm64 libraries
#                                    for the device build (cmake --preset aarch64)
set -eu

PACKAGES="build-essential cmake pkg-config
rapidjson-dev libfreetype-dev fonts-dejavu-core libzip-dev libpng-dev
googletest libgtest-dev libbenchmark-dev
curl openssl ffmpeg psmisc util-linux libfaketime python3
libsdl2-dev xvfb libx11-dev libxtst-dev"

for extra in "$@"; do
    case "$extra" in
    fuzz) PACKAGES="$PACKAGES clang-16 libclang-rt-16-dev" ;;
    tools) PACKAGES="$PACKAGES unicode-data valgrind" ;;
    aarch64)
        dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
        PACKAGES="$PACKAGES g++-aarch64-linux-gnu libfreetype-dev:arm64 libzip-dev:arm64"
        ;;
    *) echo "install-deps: unknown group '$extra' (fuzz, tools, aarch64)" >&2; exit 2 ;;
    esac
done

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
