#!/usr/bin/env bash
# Time away is not use, on a real X server: the built program with an idle
# threshold of 3 s, real input from xdotool, the X screen saver driven by
# xset, and an empty desktop made by clicking it. The stored rows are read
# back with sqlite3 and compared with the times of the input.
#   presence-x11.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

# Rows as "start end duration" with the stamps in epoch seconds.
rows() {
    sqlite3 -separator ' ' "$HOME_DIR/Chronvel/data.db" \
        "SELECT (julianday(startTime) - 2440587.5) * 86400.0, (julianday(endTime) - 2440587.5) * 86400.0, duration FROM app_sessions ORDER BY id"
}
row_count() { rows | grep -c . || true; }
field() { rows | sed -n "${1}p" | cut -d' ' -f"$2"; }
show() { rows | awk '{ printf "    start %.3f end %.3f duration %.3f\n", $1, $2, $3 }'; }

x11_start_client xterm -title presence-xterm; XTERM_WIN=$X11_WINDOW
x11_activate "$XTERM_WIN"

# Idle: no input for 6 s with a threshold of 3 s, then one pointer move.
start_with_idle 3 || fail "idle: chronvel did not start"
sleep 1.5
xdotool mousemove 100 100
t_last=$(now)
sleep 6
xdotool mousemove 200 200
t_move=$(now)
sleep 2
stop_chronvel
echo "idle: last input $t_last, move $t_move"
show
if [ "$(row_count)" -eq 2 ] && near "$(field 1 2)" "$t_last" 0.5 &&
    awk -v s="$(field 2 1)" -v m="$t_move" 'BEGIN { exit !(s >= m - 0.05 && s <= m + 0.5) }'; then
    pass "idle: the first session ends at the last input, the next starts at the move"
else
    fail "idle: expected two rows, the first ending near $t_last, the second starting just after $t_move"
    cat "$HOME_DIR/out.log"
fi

# The X screen saver switched on is a lock: cut at the last input before it.
start_with_idle 0 || fail "screen saver: chronvel did not start"
sleep 1.5
xdotool mousemove 300 300
t_last=$(now)
sleep 0.2
xset s activate
sleep 2
xset s reset
t_reset=$(now)
sleep 1.5
stop_chronvel
echo "screen saver: last input $t_last, reset $t_reset"
show
if [ "$(row_count)" -eq 2 ] && near "$(field 1 2)" "$t_last" 0.3 && near "$(field 2 1)" "$t_reset" 0.5; then
    pass "screen saver: cut at the last input before it, new session when it turned off"
else
    fail "screen saver: expected a cut near $t_last and a new session near $t_reset"
    cat "$HOME_DIR/out.log"
fi

# A client that resets the screen saver every second (a video player) keeps
# the user present past the idle threshold.
start_with_idle 3 || fail "reset client: chronvel did not start"
t_start=$(now)
(for _ in $(seq 8); do xset s reset; sleep 1; done) &
resetter=$!
track_pid "$resetter"
wait "$resetter"
t_stop=$(now)
stop_chronvel
echo "reset client: from $t_start to $t_stop"
show
if [ "$(row_count)" -eq 1 ] && near "$(field 1 3)" "$(awk -v a="$t_start" -v b="$t_stop" 'BEGIN { print b - a }')" 0.5; then
    pass "reset client: one whole session of $(field 1 3)s"
else
    fail "reset client: expected one session of about $t_stop - $t_start"
    cat "$HOME_DIR/out.log"
fi

# The empty desktop: a click on it ends the session when nothing became
# active; the window coming back opens a new one.
start_with_idle 0 || fail "empty desktop: chronvel did not start"
sleep 1.5
xdotool mousemove 1270 790 click 1
t_click=$(now)
sleep 2.5
x11_activate "$XTERM_WIN"
t_back=$(now)
sleep 1.5
stop_chronvel
echo "empty desktop: click $t_click, window back $t_back"
show
if [ "$(row_count)" -eq 2 ] && near "$(field 1 2)" "$t_click" 0.3 && near "$(field 2 1)" "$t_back" 0.3; then
    pass "empty desktop: cut at the click, new session when the window came back"
else
    fail "empty desktop: expected a cut near $t_click and a new session near $t_back"
    cat "$HOME_DIR/out.log"
fi

finish
