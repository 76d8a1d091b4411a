# Shared by the bundled-program tests: finds the cached device builds, starts
# them through qemu-aarch64, serves files over HTTPS on 127.0.0.1.
#
# Sourced with SOURCE_DIR set to the checkout. A test that cannot run here
# exits with SKIP (77) after saying why; a failed check exits 1.

set -eu

SKIP=77

skip() {
    echo "SKIP: $*"
    exit $SKIP
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Sets DEVICE_PROGRAM to the cached device build of PROGRAM (recipe RECIPE,
# default PROGRAM), or skips the test when there is none or it cannot be run.
device_program() {
    command -v qemu-aarch64 >/dev/null || skip "qemu-aarch64 is not installed (qemu-user)"
    cache=$(
        . "$SOURCE_DIR/scripts/device/common.sh"
        echo "$DEVICE_CACHE"
    )
    DEVICE_PROGRAM="$cache/${2:-$1}/bin/$1"
    [ -x "$DEVICE_PROGRAM" ] ||
        skip "no device build of $1 (scripts/build-device-deps.sh ${2:-$1})"
    # The device has none of the build machine's libraries.
    if readelf -l "$DEVICE_PROGRAM" | grep -q INTERP; then
        fail "$DEVICE_PROGRAM is not statically linked"
    fi
}

# Writes an executable script at PATH that runs the aarch64 program PROGRAM
# through qemu-aarch64 with the script's arguments.
qemu_wrapper() {
    printf '#!/bin/sh\nexec qemu-aarch64 "%s" "$@"\n' "$2" >"$1"
    chmod +x "$1"
}

# Serves directory ROOT over HTTPS with a fresh self-signed certificate, the
# updater tests' server; sets SERVER_URL and SERVER_PID. STATE is a scratch
# directory of the caller's.
start_https_server() {
    root=$1 state=$2
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
        -subj /CN=127.0.0.1 -keyout "$state/key.pem" -out "$state/cert.pem" 2>/dev/null ||
        fail "cannot make the test certificate"
    python3 "$SOURCE_DIR/tests/ota/fixtures/https_server.py" "$root" "$state/cert.pem" \
        "$state/key.pem" >"$state/port" &
    SERVER_PID=$!
    tries=0
    while [ ! -s "$state/port" ]; do
        tries=$((tries + 1))
        [ $tries -lt 1500 ] || fail "the test server did not report its port"
        sleep 0.02
    done
    SERVER_URL="https://127.0.0.1:$(head -n 1 "$state/port")"
}

# A scratch directory removed on exit, with the server (if any) stopped.
WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
    [ -z "$SERVER_PID" ] || kill "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
