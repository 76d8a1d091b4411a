#!/bin/sh
# Builds everything with AddressSanitizer and UBSan and runs the whole test
# suite, then cross-builds the same suite for aarch64 (the handheld's
# processor, fully static as on the device) and runs it again under
# qemu-user. End-to-end cases run in private namespaces and need root;
# without root they are skipped.
#
#   scripts/test.sh          host suite, then the aarch64 suite
#   scripts/test.sh host     host suite only
set -eu
cd "$(dirname "$0")/.."
mode=${1:-all}
case "$mode" in
all | host) ;;
*) echo "usage: $0 [host]" >&2; exit 2 ;;
esac

if [ "$mode" = host ]; then
    scripts/install-deps.sh
else
    scripts/install-deps.sh aarch64
    # The bundled device programs, so that their tests run instead of
    # skipping (compiled once, then cached outside the checkout).
    scripts/build-device-deps.sh ffmpeg aplay curl >/dev/null
fi
# Recompiles of an unchanged tree are cache hits, also from another checkout.
launcher=""
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$PWD"
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

# shellcheck disable=SC2086
cmake --preset test $launcher >/dev/null
cmake --build --preset test -j"$(nproc)"
ctest --preset test
[ "$mode" = all ] || exit 0

[ "$(id -u)" = 0 ] && scripts/aarch64-binfmt.sh
# shellcheck disable=SC2086
cmake --preset aarch64-test $launcher \
    -DVAVU_HOST_BUILD_DIR="$PWD/build/test" >/dev/null
cmake --build --preset aarch64-test -j"$(nproc)"
ctest --preset aarch64-test
