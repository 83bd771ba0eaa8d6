#!/usr/bin/env bash
# A window manager replaced (openbox --replace) or killed and started again
# in the middle of a session is not a switch: the application in front keeps
# one session, and the next real switch ends it there. The built program on
# a real X server with real clients; the stored rows are read back with
# sqlite3 and compared with the times of the switches.
#   window-manager.sh <path to chronvel>
# Starts an X server of its own (the fixture's display and window manager
# stay as they are for the tests that follow); every window manager started
# here is stopped by its PID at the end.
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"


# Rows as "bundleID start end duration", stamps in epoch seconds, by start.
rows() {
    sqlite3 -separator ' ' "$HOME_DIR/Chronvel/data.db" \
        "SELECT bundleID, (julianday(startTime) - 2440587.5) * 86400.0, (julianday(endTime) - 2440587.5) * 86400.0, duration FROM app_sessions ORDER BY startTime, id"
}
show() { rows | awk '{ printf "    %s start %.3f end %.3f duration %.3f\n", $1, $2, $3, $4 }'; }

# Waits until a window manager has announced itself with a live check window
# other than $1 (the one it replaced; empty after a kill, as a restarted one
# may be given the same window id).
wait_for_new_wm() {
    local old=$1 check
    for _ in $(seq 200); do
        check=$(current_check)
        if [ -n "$check" ] && [ "$check" != "$old" ] &&
            xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}
# Activates the window and waits until the window manager says it is active:
# right after a replacement a request can be lost, and the case would then
# measure a switch that never happened.
front() {
    for _ in $(seq 20); do
        x11_activate "$1"
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "window $1 could not be made active"
    return 1
}
current_check() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }'; }

x11_start_server || { fail "could not start an X server"; finish; exit; }
x11_start_client xterm -title wm-xterm; XTERM_WIN=$X11_WINDOW
x11_start_client xcalc; XCALC_WIN=$X11_WINDOW

# One case: the terminal in front for a while, the window manager changed by
# $2, the terminal on in front, then a switch to the calculator.
check_change() {
    local how=$1 change=$2 kills=${3:-}
    front "$XCALC_WIN"
    fresh_home
    start_chronvel || { fail "$how: chronvel did not start"; return; }
    front "$XTERM_WIN"
    local t_front; t_front=$(now)
    sleep 2
    local old; old=$(current_check)
    eval "$change"
    [ -n "$kills" ] && old=""
    wait_for_new_wm "$old" || fail "$how: no new window manager announced itself"
    local t_change; t_change=$(now)
    sleep 2
    # A new window manager may not know which window was in front.
    front "$XTERM_WIN"
    sleep 1
    front "$XCALC_WIN"
    local t_switch; t_switch=$(now)
    sleep 1.5
    stop_chronvel
    echo "$how: terminal from $t_front, change at $t_change, calculator from $t_switch"
    show
    # Terminal time is one stretch from t_front to t_switch: at most a cut
    # at the change, never two rows covering the same seconds.
    local verdict
    verdict=$(rows | awk -v front="$t_front" -v sw="$t_switch" '
        $1 ~ /xterm/ { n++; s[n] = $2; e[n] = $3; total += $4 }
        END {
            if (n < 1 || n > 2) { print "terminal rows: " n; exit }
            for (i = 2; i <= n; i++) if (s[i] < e[i - 1] - 0.05) { print "rows overlap"; exit }
            if (s[1] < front - 0.5 || s[1] > front + 0.5) { print "first start " s[1]; exit }
            if (e[n] < sw - 0.5 || e[n] > sw + 0.5) { print "last end " e[n]; exit }
            want = sw - front
            if (total < want - 0.6 || total > want + 0.3) { print "total " total " for " want; exit }
            print "ok"
        }')
    if [ "$verdict" = ok ]; then
        pass "$how: the terminal's time is one stretch up to the switch"
    else
        fail "$how: $verdict"
        cat "$HOME_DIR/out.log"
    fi
}

# The window managers started here; the server's first leaves at the first.
WM_PID=""
start_wm() {
    openbox --sm-disable "$@" >/dev/null 2>&1 &
    WM_PID=$!
    track_pid "$WM_PID"
}
check_change "openbox --replace" 'start_wm --replace'
check_change "window manager killed and started again" \
    'kill -KILL "$WM_PID"; wait "$WM_PID" 2>/dev/null; sleep 0.5; start_wm' kills

finish
