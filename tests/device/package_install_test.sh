#!/bin/sh
# The release package as a user gets it, end to end:
#  1. the host va-vu installs the aarch64 package from a local HTTPS server
#     through its own updater (a signed update, status 42), every file with
#     the mode the device needs;
#  2. the installed launch.sh starts the installed aarch64 va-vu (through
#     qemu-user); it shows its banner, takes commands through the pipe and,
#     with the bundled curl, installs the update over itself: status 42, and
#     launch.sh starts it again;
#  3. MENU ends it with status 0, which launch.sh passes on.
# Runs in its own network namespace, where the compiled-in update host
# resolves to the local server.
#
#   package_install_test.sh SOURCE_DIR HOST_VAVU CROSS_BUILD_DIR TEST_KEY_SEED
set -eu
source_dir=$1 host_vavu=$2 cross_build=$3 seed=$4
if [ -z "${VAVU_IN_NETNS:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "SKIP: needs root (network namespace, sandbox)"; exit 77; }
    # The folder is assembled out here: inside, /tmp is the sandbox's own.
    folder=$(mktemp -d /var/tmp/vavu-package.XXXXXX)
    trap 'rm -rf "$folder"' EXIT
    status=0
    "$source_dir/scripts/make-app-folder.sh" --cached "$cross_build" "$folder/va-vu" >/dev/null ||
        status=$?
    if [ "$status" = 77 ]; then
        echo "SKIP: the bundled programs are not built (scripts/build-device-deps.sh ffmpeg aplay curl)"
        exit 77
    fi
    [ "$status" = 0 ] || exit "$status"
    status=0
    "$source_dir/tests/support/sandbox.sh" unshare --net \
        env VAVU_IN_NETNS=1 VAVU_APP_FOLDER="$folder/va-vu" sh "$0" "$@" || status=$?
    exit "$status"
fi
ip link set lo up

work=$(mktemp -d)
app=/mnt/SDCARD/Apps/va-vu
server_pid=""
launcher_pid=""
cleanup() {
    for pid in $launcher_pid $server_pid; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for log in "$work/host.log" "$app/va-vu.log"; do
        if [ -f "$log" ]; then
            echo "--- $log"
            tail -n 30 "$log"
        fi
    done
    exit 1
}
# wait_for FILE TEXT [COUNT]: until FILE holds TEXT (COUNT times), 120 s at most.
wait_for() {
    tries=0
    while :; do
        found=$(grep -cF "$2" "$1" 2>/dev/null) || true
        [ "${found:-0}" -lt "${3:-1}" ] || break
        tries=$((tries + 1))
        [ "$tries" -lt 1200 ] || fail "no '$2' in $1"
        sleep 0.1
    done
}
# Writes a command once the program has made its pipe (never a plain file).
send() {
    tries=0
    while [ ! -p /tmp/qm_radio_cmd ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || fail "no command pipe"
        sleep 0.1
    done
    printf '%s\n' "$1" >/tmp/qm_radio_cmd
}

# The package and the server's files, signed with the tests' key.
key="$work/publisher.key"
printf 'VA-VU update signing key (Ed25519 seed, base64). Keep it offline.\n%s\n' "$seed" >"$key"
host=$(sed -n 's/^VAVU_UPDATE_BASE_URL:STRING=https:\/\///p' "$cross_build/CMakeCache.txt")
"$source_dir/tools/publish/publish.py" --version 1.0.1 --base-url "https://$host" \
    --app-dir "$VAVU_APP_FOLDER" --package-name va-vu-1.0.1-trimui-aarch64.zip \
    --out "$work/public" --key "$key" >/dev/null

echo "127.0.0.1 $host" >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts
# The updaters' test server, on the port the compiled-in https URL implies;
# it prints the port once it accepts connections.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj "/CN=$host" -keyout "$work/server.key" -out "$work/server.crt" 2>/dev/null
python3 "$source_dir/tests/ota/fixtures/https_server.py" "$work/public" "$work/server.crt" \
    "$work/server.key" 443 >"$work/port" &
server_pid=$!
wait_for "$work/port" 443

# 1. The desktop build installs the package.
mkdir -p "$app" "$work/run"
(cd "$work/run" && TRIMUI_SIMULATOR=1 exec "$host_vavu" </dev/null >"$work/host.log" 2>&1) &
host_pid=$!
wait_for "$work/host.log" "[Catalog]"
send OTA
wait_for "$work/host.log" "[OTA] Newer version available: 1.0.1"
send CONFIRM
status=0
wait "$host_pid" || status=$?
[ "$status" = 42 ] || fail "host install ended with $status, expected 42"
for file in va-vu launch.sh bin/play_stream.sh bin/ffmpeg bin/aplay bin/curl; do
    [ "$(stat -c %a "$app/$file")" = 755 ] || fail "$file has mode $(stat -c %a "$app/$file")"
done
for file in config.json icon.png; do
    { [ -f "$app/$file" ] && [ ! -x "$app/$file" ]; } || fail "$file missing or executable"
done
for file in va-vu bin/ffmpeg bin/aplay bin/curl; do
    file -b "$app/$file" | grep -q "ARM aarch64.*statically linked" ||
        fail "$file is not a static aarch64 program: $(file -b "$app/$file")"
done

# 2. and 3. The installed program, started as MainUI starts it.
(cd / && TRIMUI_SIMULATOR=1 exec sh "$app/launch.sh" </dev/null >/dev/null 2>&1) &
launcher_pid=$!
wait_for "$app/va-vu.log" "=== Starting VA-VU"
wait_for "$app/va-vu.log" "[Catalog]"
send OTA
wait_for "$app/va-vu.log" "[OTA] Newer version available: 1.0.1"
send CONFIRM
wait_for "$app/va-vu.log" "=== exit status 42"
wait_for "$app/va-vu.log" "=== Starting VA-VU" 2
wait_for "$app/va-vu.log" "[Catalog]" 2
send MENU
status=0
wait "$launcher_pid" || status=$?
launcher_pid=""
[ "$status" = 0 ] || fail "launch.sh ended with $status, expected 0"
grep -q "=== exit status 0" "$app/va-vu.log" || fail "no exit status 0 in the log"
echo "package: installed, restarted after 42, left with 0"
