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

# Runs the program once with its output going through keep_log, and returns
# its exit status. The status must not wait for the log: a stream left
# playing in the background (status 10) keeps the program's output open, and
# its reader with it, for as long as it plays.
run_once() {
    fifo="${TMPDIR:-/tmp}/va-vu-log.$$"
    rm -f "$fifo"
    if ! mkfifo "$fifo"; then
        ./va-vu >>"$LOG" 2>&1
        return
    fi
    keep_log <"$fifo" &
    log_pid=$!
    ./va-vu >"$fifo" 2>&1
    status=$?
    rm -f "$fifo"
    # Normally the log has taken everything a moment later; a stream still
    # playing keeps it open, and then the launcher goes on without it.
    tries=0
    while kill -0 "$log_pid" 2>/dev/null && [ "$tries" -lt 20 ]; do
        sleep 0.1 2>/dev/null || sleep 1
        tries=$((tries + 1))
    done
    return "$status"
}

while :; do
    echo "=== $(date 2>/dev/null) start" >>"$LOG"
    run_once
    status=$?
    echo "=== exit status $status" >>"$LOG"
    [ "$status" = 42 ] || exit "$status"
done
