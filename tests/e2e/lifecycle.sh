#!/usr/bin/env bash
# End to end: the built program on a real X server with a real window manager
# and real X clients. Each way of stopping it must store the open session:
# SIGTERM, SIGINT, SIGHUP, and the X server going away. A second instance must
# leave at once without touching the data.
#   lifecycle.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) for the signal cases; starts its own X
# server for the case that kills one.
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

rows() { sqlite3 -separator '|' "$HOME_DIR/Chronvel/data.db" "SELECT bundleID, duration FROM app_sessions ORDER BY id"; }

# |measured - expected| <= 0.3
close_to() { near "$1" "$2" 0.3; }

# Two switches, then a stop by the given means; checks the two sessions.
check_stop() {
    local how=$1 stop_cmd=$2
    x11_activate "$XCALC_WIN" # so that the switch to the terminal is a real activation
    fresh_home
    start_chronvel || { fail "$how: chronvel did not start"; return; }
    x11_activate "$XTERM_WIN"
    local t1; t1=$(now)
    sleep 1.5
    x11_activate "$XCALC_WIN"
    local t2; t2=$(now)
    sleep 2.2
    local t3; t3=$(now)
    eval "$stop_cmd"
    wait "$CHRONVEL_PID"
    local status=$?
    local got; got=$(rows)
    local n; n=$(echo "$got" | grep -c . || true)
    local d_first d_last
    d_first=$(echo "$got" | tail -n 2 | head -n 1 | cut -d'|' -f2)
    d_last=$(echo "$got" | tail -n 1 | cut -d'|' -f2)
    local want_first want_last
    want_first=$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')
    want_last=$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')
    if [ "$status" -eq 0 ] && [ "$n" -ge 2 ] && close_to "$d_first" "$want_first" &&
        close_to "$d_last" "$want_last"; then
        pass "$how: stored $n sessions, last two ${d_first}s and ${d_last}s (expected ${want_first}s and ${want_last}s), exit $status"
    else
        fail "$how: rows were [$got], expected the last two near ${want_first}s and ${want_last}s (exit $status)"
        cat "$HOME_DIR/out.log"
    fi
}

x11_start_client xterm -title e2e-xterm; XTERM_WIN=$X11_WINDOW
x11_start_client xcalc; XCALC_WIN=$X11_WINDOW

check_stop SIGTERM 'kill -TERM $CHRONVEL_PID'
check_stop SIGINT 'kill -INT $CHRONVEL_PID'
check_stop SIGHUP 'kill -HUP $CHRONVEL_PID'

# A second instance leaves at once and adds nothing.
fresh_home
start_chronvel || fail "second instance: the first did not start"
# The first instance's open session becomes a row at the first tick after it
# is 1 s long, and stays that one row until the minute's checkpoint: the
# count is taken once that row is there.
for _ in $(seq 100); do
    [ "$(rows 2>/dev/null | wc -l)" -ge 1 ] && break
    sleep 0.05
done
before=$(rows | wc -l)
second_out=$(XDG_DATA_HOME=$HOME_DIR timeout 10 "$bin" 2>&1)
second_status=$?
sleep 0.5
after=$(rows | wc -l)
if [ "$second_status" -eq 0 ] && echo "$second_out" | grep -q "Chronvel is already running" &&
    [ "$before" = "$after" ] && kill -0 "$CHRONVEL_PID" 2>/dev/null; then
    pass "second instance: exit 0, said it is running, rows unchanged"
else
    fail "second instance: status $second_status, output [$second_out], rows $before -> $after"
fi
kill -TERM "$CHRONVEL_PID"; wait "$CHRONVEL_PID"

# The X server goes away (logout): the exit hook stores the open session.
outer_display=$DISPLAY
x11_start_server || fail "could not start a second X server"
x11_start_client xterm -title e2e-inner; INNER_WIN=$X11_WINDOW
fresh_home
start_chronvel || fail "X server loss: chronvel did not start"
x11_activate "$INNER_WIN"
t1=$(now)
sleep 2
t2=$(now)
kill -TERM "$X11_SERVER_PID"
wait "$CHRONVEL_PID"
status=$?
got=$(rows)
d=$(echo "$got" | tail -n 1 | cut -d'|' -f2)
want=$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')
# The toolkit ends the program with an ordinary exit status; a status of
# 128 or more is a death by signal (a crash while tearing down).
if [ "$status" -lt 128 ] && [ -n "$d" ] && close_to "$d" "$want"; then
    pass "X server loss: stored ${d}s (expected about ${want}s), exit $status"
else
    fail "X server loss: rows [$got], expected the last near ${want}s, exit $status"
    cat "$HOME_DIR/out.log"
fi
export DISPLAY=$outer_display

finish
