#!/bin/sh
# MainUI's entry for VA-VU. Runs the program from its own folder and starts it
# again when it exits with status 42 (an update was just installed over it);
# any other status returns to MainUI.
cd "$(dirname "$0")" || exit 1
# Libraries the firmware may lack (FreeType, libzip) can ship in lib/.
export LD_LIBRARY_PATH="$PWD/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
while :; do
    ./va-vu
    status=$?
    [ "$status" -eq 42 ] || exit "$status"
done
