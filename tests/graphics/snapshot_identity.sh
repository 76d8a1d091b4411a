#!/bin/sh
# Renders every screen with the host's va-vu-snapshot and with the cross-built
# one (through the emulator) and requires the files to be byte-identical: the
# device must show exactly the pixels the desktop tests check.
#   snapshot_identity.sh HOST_TOOL CROSS_TOOL [EMULATOR...]
set -eu
host_tool=$1 cross_tool=$2
shift 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/host" "$out/cross"
"$host_tool" "$out/host" >/dev/null
"$@" "$cross_tool" "$out/cross" >/dev/null
count=$(ls "$out/host" | wc -l)
[ "$count" -gt 0 ] || { echo "host tool rendered nothing"; exit 1; }
status=0
for file in "$out/host"/*; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$out/cross/$name"; then
        echo "differs: $name"
        status=1
    fi
done
[ "$(ls "$out/cross" | wc -l)" = "$count" ] || { echo "the two tools rendered different sets of screens"; status=1; }
[ "$status" = 0 ] && echo "$count screens byte-identical"
exit "$status"
