#!/bin/sh
# MainUI's entry for VA-VU. Runs the program from its own folder with the
# bundled programs (ffmpeg, aplay, curl) first on the search path, and starts
# it again when it exits with status 42 (an update was just installed over
# it); any other status returns to MainUI.
#
# The output of the last runs is kept in va-vu.log and va-vu.log.1 for
# troubleshooting. The program can print a line every frame (an ended stream
# held on screen), so the log is rotated by size and the two files together
# never take more than twice LOG_LIMIT bytes of the card.
cd "$(dirname "$0")" || exit 1
export PATH="$PWD/bin:$PATH"
LOG=va-vu.log
LOG_LIMIT=262144

# Copies standard input into $LOG, moving a full log to $LOG.1.
keep_log() {
    # Byte counts, not characters: the limit is about the card.
    LC_ALL=C
    size=0
    [ -f "$LOG" ] && size=$(wc -c <"$LOG")
    exec 5>>"$LOG"
    while IFS= read -r line || [ -n "$line" ]; do
        printf '%s\n' "$line" >&5
        size=$((size + ${#line} + 1))
        if [ "$size" -ge "$LOG_LIMIT" ]; then
            exec 5>&-
            mv -f "$LOG" "$LOG.1"
            exec 5>>"$LOG"
            size=0
        fi
    done
    exec 5>&-
}

# Runs the program with its output going through keep_log and prints its
# exit status (a pipeline's status would be keep_log's).
run_once() {
    { { ./va-vu 2>&1 3>&- 4>&-; echo "$?" >&4; } | keep_log >&3; } 4>&1
}

exec 3>&1
while :; do
    echo "=== $(date 2>/dev/null) start" | keep_log
    status=$(run_once)
    echo "=== exit status $status" | keep_log
    [ "$status" = 42 ] || exit "$status"
done
