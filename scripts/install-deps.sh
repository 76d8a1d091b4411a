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
#   scripts/install-deps.sh aarch64  also the cross compiler, arm64 libraries,
#                                    qemu-user, and the static device libraries
#                                    built from Debian's sources (cached)
set -eu

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
build_device=""
PACKAGES="build-essential cmake pkg-config ccache
rapidjson-dev libfreetype-dev fonts-dejavu-core fonts-symbola python3-fonttools libzip-dev libpng-dev libsodium-dev
googletest libgtest-dev libbenchmark-dev
curl openssl ffmpeg psmisc util-linux libfaketime python3 python3-nacl
zlib1g-dev libcurl4-openssl-dev libsdl2-dev xvfb libx11-dev libxtst-dev iproute2 file"

for extra in "$@"; do
    case "$extra" in
    fuzz) PACKAGES="$PACKAGES clang-16 libclang-rt-16-dev" ;;
    tools) PACKAGES="$PACKAGES unicode-data valgrind" ;;
    aarch64)
        dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
        # The static archives the device builds link (TLS and zlib for the
        # bundled programs), qemu-user for the aarch64 tests.
        PACKAGES="$PACKAGES g++-aarch64-linux-gnu dpkg-dev qemu-user qemu-user-static
            zlib1g-dev:arm64 libpng-dev:arm64 libgtest-dev:arm64 libsodium-dev:arm64
            libssl-dev:arm64"
        build_device=yes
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
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

if [ -n "$build_device" ]; then
    "$(dirname "$0")/build-device-deps.sh" libzip freetype >/dev/null
fi
