#!/bin/sh
# The device's own curl under qemu-aarch64 does the updater's fetches, with the
# updater's options, from the updater tests' HTTPS server on 127.0.0.1 (a
# self-signed certificate): the manifest on stdout, the package into a file.
#
#   bundled_curl_test.sh SOURCE_DIR
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/device/device_test.sh"

device_program curl
CURL=$DEVICE_PROGRAM

mkdir "$WORK/www" "$WORK/server"
printf '%s' '{"id":"rel-2","version":"1.0.1","downloadUrl":"https://updates.va-vu.invalid/pkg.zip","summary":"s"}' \
    >"$WORK/www/manifest.json"
# A package big enough to take several TLS records.
head -c 3000000 /dev/urandom >"$WORK/www/package.zip"
start_https_server "$WORK/www" "$WORK/server"

fetch() {
    qemu-aarch64 "$CURL" -4 -k -s -L --connect-timeout 8 --max-time 60 "$@"
}

fetch "$SERVER_URL/manifest.json" >"$WORK/manifest.out" || fail "manifest fetch failed ($?)"
cmp -s "$WORK/www/manifest.json" "$WORK/manifest.out" ||
    fail "the manifest arrived as: $(cat "$WORK/manifest.out")"
echo "curl: manifest on stdout"

fetch -o "$WORK/package.out" "$SERVER_URL/package.zip" || fail "package download failed ($?)"
cmp -s "$WORK/www/package.zip" "$WORK/package.out" || fail "the package arrived damaged"
echo "curl: package into a file"

# Without -k the self-signed certificate is refused (60: peer certificate).
status=0
qemu-aarch64 "$CURL" -4 -s -o /dev/null "$SERVER_URL/manifest.json" || status=$?
[ $status = 60 ] || fail "without -k curl ended with status $status, expected 60"
echo "curl: certificates are checked without -k"
