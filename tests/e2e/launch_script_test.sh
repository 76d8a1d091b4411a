#!/bin/sh
# launch.sh as MainUI runs it: from another folder, with a stand-in program
# that asks for two restarts (status 42) and prints far more than the log may
# keep. The stand-in must be started three times, the final status passed
# on, bin/ put first on the search path, and the two log files together stay
# within their bound while keeping the newest lines.
#   launch_script_test.sh LAUNCH_SH
set -eu
launch=$1
app=$(mktemp -d)
trap 'rm -rf "$app"' EXIT
mkdir "$app/bin"
cp "$launch" "$app/launch.sh"
printf '#!/bin/sh\necho bundled\n' >"$app/bin/probe-tool"
chmod +x "$app/bin/probe-tool"
cat >"$app/va-vu" <<'PROGRAM'
#!/bin/sh
runs=$(cat runs 2>/dev/null || echo 0)
runs=$((runs + 1))
echo "$runs" >runs
i=0
while [ "$i" -lt 12000 ]; do
    echo "[Main] frame $i of run $runs: an ended stream is held on the screen"
    i=$((i + 1))
done
echo "last line of run $runs: $(probe-tool)"
[ "$runs" -lt 3 ] && exit 42
exit 10
PROGRAM
chmod +x "$app/va-vu"

fail() { echo "FAIL: $*"; exit 1; }
status=0
(cd / && sh "$app/launch.sh") || status=$?
[ "$status" = 10 ] || fail "exit status $status, expected the program's 10"
[ "$(cat "$app/runs")" = 3 ] || fail "started $(cat "$app/runs") times, expected 3"
limit=$(sed -n 's/^LOG_LIMIT=//p' "$launch")
total=0
for log in "$app/va-vu.log" "$app/va-vu.log.1"; do
    [ -f "$log" ] || fail "missing $log"
    size=$(wc -c <"$log")
    [ "$size" -le $((limit + 200)) ] || fail "$log is $size bytes, limit $limit"
    total=$((total + size))
done
printed=$((3 * 12000 * 66))
[ "$total" -lt "$printed" ] || fail "nothing was dropped ($total bytes kept)"
grep -q "last line of run 3" "$app/va-vu.log" || fail "the newest lines are not in the log"
grep -q "last line of run 3: bundled" "$app/va-vu.log" || fail "bin/ is not first on PATH"
grep -q "exit status 10" "$app/va-vu.log" || fail "the last exit status is not logged"

# A stream left playing in the background (status 10) keeps the program's
# output open; MainUI must get its status back all the same.
rm -f "$app/runs" "$app/va-vu.log" "$app/va-vu.log.1"
cat >"$app/va-vu" <<'PROGRAM'
#!/bin/sh
sleep 300 &
echo "$!" >engine.pid
echo "[Main] Leaving with the stream playing"
exit 10
PROGRAM
status=0
timeout 60 sh "$app/launch.sh" || status=$?
kill "$(cat "$app/engine.pid")" 2>/dev/null || true
[ "$status" = 10 ] || fail "with a stream still playing launch.sh ended with $status, expected 10"
grep -q "Leaving with the stream playing" "$app/va-vu.log" || fail "the last run's output is not logged"

echo "launch.sh: 3 runs, status 10, logs $total bytes of $printed printed; returns while a stream plays"
