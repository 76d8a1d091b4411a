#!/bin/sh
# Builds everything with AddressSanitizer and UBSan and runs the whole test
# suite. End-to-end cases run in private namespaces and need root; without
# root they are skipped.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
ctest --preset test
