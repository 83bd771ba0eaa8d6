#!/usr/bin/env bash
# Runs a command against a fresh X server with a real window manager:
#   scripts/x11-fixture.sh -- <command...>
# Picks a free display from :40 upward, starts Xvfb on it, waits until it
# answers, starts openbox, waits until it has announced itself on the root
# window, exports DISPLAY and runs the command. Every process started here is
# killed by its PID afterwards, also on failure and on signals. The exit
# status is the command's.
set -uo pipefail

if [ "${1:-}" != "--" ] || [ $# -lt 2 ]; then
    echo "usage: $0 -- <command...>" >&2
    exit 2
fi
shift

first_display=40
last_display=139
log_dir=$(mktemp -d "${TMPDIR:-/tmp}/chronvel-x11.XXXXXX")
xvfb_pid=""
script_name=x11-fixture
work=$log_dir
source "$(dirname "$0")/shell-lib.sh"

for tool in Xvfb xdpyinfo openbox xprop; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh --tests installs it)"
done

# The lock file names the server's PID: a display answers for us only when
# the lock is ours, not another server's that won a race for the number.
lock_is_ours() {
    local owner
    owner=$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$1-lock") || return 1
    [ "$owner" = "$xvfb_pid" ]
}

# Starts Xvfb on display $1; succeeds once the server answers as ours.
start_xvfb() {
    local n=$1
    # -noreset: otherwise the server resets when its last client leaves, and
    # the window manager connecting just after our probe would find it gone.
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset </dev/null >"$log_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    track_pid "$xvfb_pid"
    for _ in $(seq 100); do
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            wait "$xvfb_pid" 2>/dev/null
            untrack_pid "$xvfb_pid"
            xvfb_pid=""
            return 1
        fi
        if lock_is_ours "$n" && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    kill -KILL "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    untrack_pid "$xvfb_pid"
    xvfb_pid=""
    return 1
}

display=""
for ((n = first_display; n <= last_display; n++)); do
    [ -e "/tmp/.X$n-lock" ] && continue
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    if start_xvfb "$n"; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || die "no free display between :$first_display and :$last_display"
export DISPLAY=$display

openbox --sm-disable </dev/null >"$log_dir/openbox.log" 2>&1 &
wm_pid=$!
track_pid "$wm_pid"
wm_ready=""
for _ in $(seq 100); do
    kill -0 "$wm_pid" 2>/dev/null || die "openbox exited on $DISPLAY"
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        wm_ready=1
        break
    fi
    sleep 0.1
done
[ -n "$wm_ready" ] || die "openbox did not announce itself on $DISPLAY"

echo "x11-fixture: Xvfb and openbox on $DISPLAY" >&2
run_and_exit "$@"
