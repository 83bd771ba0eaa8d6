#!/usr/bin/env bash
# End to end: the built program on a real X server. A kill -9 in mid-session
# loses at most the last minute of it (the open session is checkpointed), and
# no lock file, empty, garbage or deleted, lets two instances run or keeps
# one from starting.
#   durability.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

second_is_refused() {
    local out status
    out=$(XDG_DATA_HOME=$HOME_DIR timeout 10 "$bin" 2>&1)
    status=$?
    [ "$status" -eq 0 ] && echo "$out" | grep -q "Chronvel is already running"
}
rows() { sqlite3 -separator '|' "$HOME_DIR/Chronvel/data.db" "SELECT bundleID, duration FROM app_sessions ORDER BY id"; }

x11_start_client xterm -title e2e-durable; XTERM_WIN=$X11_WINDOW
x11_start_client xcalc; XCALC_WIN=$X11_WINDOW

# The lock file as a previous run or a stranger may have left it.
for kind in empty garbage; do
    fresh_home
    mkdir -p "$HOME_DIR/Chronvel"
    if [ "$kind" = empty ]; then : >"$HOME_DIR/Chronvel/chronvel.lock"; else
        head -c 300 /dev/urandom >"$HOME_DIR/Chronvel/chronvel.lock"; fi
    if start_chronvel && sleep 0.5 && kill -0 "$CHRONVEL_PID" 2>/dev/null && second_is_refused; then
        pass "$kind lock file: the first starts, a second is refused"
    else
        fail "$kind lock file: $(cat "$HOME_DIR/out.log")"
    fi
    kill -TERM "$CHRONVEL_PID"; wait "$CHRONVEL_PID"
done
fresh_home
start_chronvel || fail "deleted lock file: chronvel did not start"
rm -f "$HOME_DIR/Chronvel/chronvel.lock"
if second_is_refused && kill -0 "$CHRONVEL_PID" 2>/dev/null; then
    pass "lock file deleted while running: a second is still refused"
else
    fail "lock file deleted while running: a second instance ran"
fi
kill -TERM "$CHRONVEL_PID"; wait "$CHRONVEL_PID"

# kill -9 after 65 s in one application: the checkpoint at 61 s is there.
fresh_home
x11_activate "$XCALC_WIN"
start_chronvel || fail "kill -9: chronvel did not start"
x11_activate "$XTERM_WIN"
t1=$(date +%s.%N)
sleep 65
t2=$(date +%s.%N)
kill -KILL "$CHRONVEL_PID"; wait "$CHRONVEL_PID" 2>/dev/null
got=$(rows)
d=$(echo "$got" | tail -n 1 | cut -d'|' -f2)
last_bundle=$(echo "$got" | tail -n 1 | cut -d'|' -f1)
n_last=$(echo "$got" | grep -c "^$last_bundle|")
lost=$(awk -v a="$t1" -v b="$t2" -v d="${d:-0}" 'BEGIN { print (b - a) - d }')
if [ -n "$d" ] && awk -v l="$lost" 'BEGIN { exit !(l >= 0 && l <= 60) }' && [ "$n_last" -eq 1 ]; then
    pass "kill -9 after $(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')s: stored ${d}s, lost ${lost}s, one row"
else
    fail "kill -9: rows [$got], lost ${lost}s"
    cat "$HOME_DIR/out.log"
fi
# The next start finds the file sound.
check=$(sqlite3 "$HOME_DIR/Chronvel/data.db" "PRAGMA integrity_check")
[ "$check" = ok ] && pass "integrity after kill -9: ok" || fail "integrity after kill -9: $check"

finish
