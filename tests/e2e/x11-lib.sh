# Shell helpers for end-to-end tests on a real X server. Source it; every
# process started through it is killed on exit.

X11_PIDS=()
x11_track_pid() { X11_PIDS+=("$1"); }
x11_cleanup() {
    local pid
    for pid in "${X11_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    sleep 0.2
    for pid in "${X11_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
}
trap x11_cleanup EXIT

# The tally of checks: pass and fail print a line each; finish prints the
# count and ends the script with failure when any check failed.
passes=0
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; passes=$((passes + 1)); }
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
now() { date +%s.%N; }
# |a - b| <= tolerance
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

# Starts an X client and waits for its window; sets X11_WINDOW.
x11_start_client() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    x11_track_pid "$pid"
    X11_WINDOW=""
    for _ in $(seq 100); do
        X11_WINDOW=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        # Clients that do not set _NET_WM_PID are found by their class.
        [ -z "$X11_WINDOW" ] && X11_WINDOW=$(xdotool search --onlyvisible --classname "$(basename "$1")" 2>/dev/null | tail -n 1)
        [ -n "$X11_WINDOW" ] && return 0
        sleep 0.05
    done
    echo "x11-lib: no window for $*" >&2
    return 1
}

x11_activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; }

# Starts a private X server with openbox on a free display and points DISPLAY
# at it; sets X11_SERVER_PID.
x11_start_server() {
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    # -noreset: otherwise the server resets when our probe leaves, and the
    # window manager connecting just after it finds the server gone.
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    X11_SERVER_PID=$!
    x11_track_pid "$X11_SERVER_PID"
    export DISPLAY=":$n"
    for _ in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    openbox >/dev/null 2>&1 &
    x11_track_pid $!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    return 1
}
