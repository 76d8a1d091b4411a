#!/bin/sh
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is present nothing is fetched, so it also works offline.
set -eu

PACKAGES="build-essential cmake pkg-config clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
rapidjson-dev libfreetype-dev fonts-dejavu-core libzip-dev libpng-dev
googletest libgtest-dev libbenchmark-dev
curl openssl ffmpeg psmisc util-linux unicode-data libfaketime python3 valgrind"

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
