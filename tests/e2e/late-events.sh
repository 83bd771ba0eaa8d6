#!/usr/bin/env bash
# Events read late keep the moment they happened: the program stopped
# (SIGSTOP) while the user switches, and continued seconds later, stores the
# switch at its real time, not when it got to read it. The built program on
# a real X server with real clients; the rows are read back with sqlite3.
#   late-events.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

HOME_DIR=$(mktemp -d)
rows() {
    sqlite3 -separator ' ' "$HOME_DIR/Chronvel/data.db" \
        "SELECT bundleID, (julianday(startTime) - 2440587.5) * 86400.0, (julianday(endTime) - 2440587.5) * 86400.0, duration FROM app_sessions ORDER BY startTime, id"
}

x11_start_client xterm -title late-xterm; XTERM_WIN=$X11_WINDOW
x11_start_client xcalc; XCALC_WIN=$X11_WINDOW
x11_activate "$XTERM_WIN"

XDG_DATA_HOME=$HOME_DIR LC_ALL=C.UTF-8 "$bin" >"$HOME_DIR/out.log" 2>&1 &
CHRONVEL_PID=$!
track_pid "$CHRONVEL_PID"
for _ in $(seq 100); do
    [ -e "$HOME_DIR/Chronvel/chronvel.lock" ] && [ -e "$HOME_DIR/Chronvel/data.db" ] && break
    sleep 0.05
done
t_start=$(now)
sleep 1.5
kill -STOP "$CHRONVEL_PID"
sleep 1
x11_activate "$XCALC_WIN"
t_switch=$(now)
sleep 6
kill -CONT "$CHRONVEL_PID"
t_cont=$(now)
sleep 2
kill -TERM "$CHRONVEL_PID"
wait "$CHRONVEL_PID"
t_end=$(now)
echo "start $t_start, switch while stopped $t_switch, continued $t_cont"
rows | awk '{ printf "    %s start %.3f end %.3f duration %.3f\n", $1, $2, $3, $4 }'

# The terminal's last row ends at the switch; the calculator's starts there.
term_end=$(rows | awk '$1 ~ /xterm/ { e = $3 } END { print e }')
calc_start=$(rows | awk '$1 ~ /XCalc/ { print $2; exit }')
if [ -n "$term_end" ] && near "$term_end" "$t_switch" 0.5; then
    pass "the terminal's session ends at the switch made while stopped"
else
    fail "the terminal's session ends at ${term_end:-nothing}, the switch was at $t_switch"
    cat "$HOME_DIR/out.log"
fi
if [ -n "$calc_start" ] && near "$calc_start" "$t_switch" 0.5; then
    pass "the calculator's session starts at the switch, not at the continue ($t_cont)"
else
    fail "the calculator's session starts at ${calc_start:-nothing}, the switch was at $t_switch"
fi

finish
