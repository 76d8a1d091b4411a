#!/bin/sh
# Builds va-vu and starts it in simulator mode on its compiled-in defaults.
# On a desktop the screen shows in a window that takes the keys (arrows,
# Enter, Backspace, ...); in the terminal, type keys (w/a/s/d, Enter, ...)
# followed by Enter on standard input.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target va-vu
# Run from a scratch folder: no channels.json there means the built-in list,
# and no bin/play_stream.sh means channels play in ffplay (or mpv).
mkdir -p build/simulator
cd build/simulator
export TRIMUI_SIMULATOR=1
exec ../release/src/main/va-vu
