#!/bin/sh
# Runs a command in private mount and PID namespaces with tmpfs over /tmp and
# /mnt. The program under test uses fixed paths there and runs killall; inside
# the sandbox both only ever reach the test's own files and processes.
# A checkout or build tree that itself lives under /tmp or /mnt stays visible
# at its own path. Without root the command runs as is and sandboxed cases
# skip themselves.
if [ -n "$VAVU_IN_SANDBOX" ] || [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
root=$(cd "$(dirname "$0")/../.." && pwd -P)
command_dir=$(cd "$(dirname "$1")" 2>/dev/null && pwd -P || echo /)
exec unshare --mount --pid --fork --mount-proc --propagation private \
    env VAVU_IN_SANDBOX=1 sh -c '
        set -e
        keep=""
        for dir in "$0" "$1"; do
            case "$dir" in /tmp/*|/mnt/*) keep="$keep $dir" ;; esac
        done
        stage=$(mktemp -d /var/tmp/vavu-sandbox.XXXXXX)
        n=0
        for dir in $keep; do
            n=$((n + 1)); mkdir "$stage/$n"; mount --bind "$dir" "$stage/$n"
        done
        mount -t tmpfs -o mode=1777 tmpfs /tmp
        mount -t tmpfs -o mode=0755 tmpfs /mnt
        n=0
        for dir in $keep; do
            n=$((n + 1)); mkdir -p "$dir"; mount --bind "$stage/$n" "$dir"; umount "$stage/$n"
            rmdir "$stage/$n"
        done
        rmdir "$stage"
        shift 1
        exec "$@"' "$root" "$command_dir" "$@"
