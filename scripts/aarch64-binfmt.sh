#!/bin/sh
# Lets the kernel start aarch64 programs through qemu-user, so that an aarch64
# test can start the aarch64 va-vu (and va-vu the engine) exactly as on the
# device. Registered with the F flag: the interpreter is opened now, so it also
# works inside the tests' private mount namespaces. Needs root; idempotent.
set -eu
dir=/proc/sys/fs/binfmt_misc
qemu=$(command -v qemu-aarch64-static || true)
[ -n "$qemu" ] || { echo "aarch64-binfmt: qemu-aarch64-static missing (scripts/install-deps.sh aarch64)" >&2; exit 1; }
if [ ! -f "$dir/register" ]; then
    mount -t binfmt_misc binfmt_misc "$dir"
fi
for entry in "$dir"/qemu-aarch64 "$dir"/va-vu-aarch64; do
    if [ -f "$entry" ] && grep -qx enabled "$entry"; then
        exit 0
    fi
done
magic='\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf ':va-vu-aarch64:M::%s:%s:%s:F\n' "$magic" "$mask" "$qemu" >"$dir/register"
