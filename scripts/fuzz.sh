#!/bin/sh
# Builds the libFuzzer targets with clang (CMake preset "fuzz") and runs each
# one for a while. New interesting inputs collect in <build>/fuzz-corpus/;
# crash reproducers are written to the working directory (crash-*).
#
#   scripts/fuzz.sh [seconds per target, default 60] [build directory]
#
# Targets are the vavu_add_fuzzer(...) lines of fuzz/CMakeLists.txt; a seed
# corpus may sit in fuzz/corpus/<target name without the fuzz_ prefix>/.
set -eu

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-"$root/build/fuzz"}

# Debian 12's clang 14 cannot compile libstdc++ 12's std::expected; clang 16
# can once it admits to the concepts level it implements.
"$root/scripts/install-deps.sh" fuzz
compiler=clang-16
cxx=clang++-16

targets=$(sed -n 's/^ *vavu_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$root"/fuzz/CMakeLists.txt "$root"/fuzz/*/CMakeLists.txt)
(cd "$root" && cmake --preset fuzz -B "$build" -DCMAKE_C_COMPILER="$compiler" \
    -DCMAKE_CXX_COMPILER="$cxx" \
    "-DCMAKE_CXX_FLAGS=-D__cpp_concepts=202002L -Wno-macro-redefined" >/dev/null)
# shellcheck disable=SC2086 # one word per target
cmake --build "$build" -j2 --target $targets

UBSAN_OPTIONS="suppressions=$root/fuzz/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export UBSAN_OPTIONS

status=0
for target in $targets; do
    name=${target#fuzz_}
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    seeds=""
    [ -d "$root/fuzz/corpus/$name" ] && seeds="$root/fuzz/corpus/$name"
    echo "== $target for ${seconds}s"
    # shellcheck disable=SC2086 # no seed directory means no argument
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" $seeds || status=1
done
exit $status
