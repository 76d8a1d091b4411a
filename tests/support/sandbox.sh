#!/bin/sh
# Runs a command in private mount and PID namespaces with tmpfs over /tmp and
# /mnt. The program under test uses fixed paths there and runs killall; inside
# the sandbox both only ever reach the test's own files and processes.
# Without root the command runs as is and sandboxed cases skip themselves.
if [ -n "$VAVU_IN_SANDBOX" ] || [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
exec unshare --mount --pid --fork --mount-proc --propagation private \
    env VAVU_IN_SANDBOX=1 sh -c '
        mount -t tmpfs -o mode=1777 tmpfs /tmp &&
        mount -t tmpfs -o mode=0755 tmpfs /mnt &&
        exec "$@"' sandbox "$@"
