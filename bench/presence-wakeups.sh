#!/usr/bin/env bash
# Wake-ups and CPU of the program while tracking, for two builds in the same
# run (today's main and this one), on a real X server:
#   scripts/x11-fixture.sh -- bench/presence-wakeups.sh <baseline chronvel> <chronvel> [seconds]
# For each build and each scene, runs the program with its own data, waits
# for it to settle, then counts over the window the voluntary context
# switches of its GUI thread (each is a sleep that ended: a wake-up) and its
# user+system CPU ticks, from /proc. Scenes: "working" (the pointer moves
# every 0.5 s, a window switch every 10 s) and "open session" (a session is
# open, no input). Prints per-minute wake-ups and CPU seconds per minute.
set -uo pipefail
base=$(realpath "$1")
this=$(realpath "$2")
window=${3:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/e2e/x11-lib.sh"
hz=$(getconf CLK_TCK)

# The GUI thread, where the tick, the idle samples and the bus watches run.
# (Summing over all threads is wrong: helper threads come and go, and their
# counts leave with them.)
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' /proc/"$1"/status; }
cputicks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }

x11_start_client xterm -title bench-a; WIN_A=$X11_WINDOW
x11_start_client xcalc; WIN_B=$X11_WINDOW

measure() { # binary scene
    local bin=$1 scene=$2 dir pid s0 c0 s1 c1 driver=""
    dir=$(mktemp -d)
    x11_activate "$WIN_A"
    XDG_DATA_HOME=$dir XDG_CONFIG_HOME=$dir LC_ALL=C.UTF-8 "$bin" >/dev/null 2>&1 &
    pid=$!
    x11_track_pid "$pid"
    sleep 4
    if [ "$scene" = working ]; then
        (i=0; while true; do
            xdotool mousemove $((100 + i % 300)) 200; sleep 0.5; i=$((i + 1))
            [ $((i % 20)) -eq 0 ] && { [ $((i % 40)) -eq 0 ] && x11_activate "$WIN_A" || x11_activate "$WIN_B"; }
        done) &
        driver=$!
        x11_track_pid "$driver"
    fi
    s0=$(switches "$pid"); c0=$(cputicks "$pid")
    sleep "$window"
    s1=$(switches "$pid"); c1=$(cputicks "$pid")
    [ -n "$driver" ] && kill "$driver" 2>/dev/null
    kill -TERM "$pid"; wait "$pid" 2>/dev/null
    rm -rf "$dir"
    awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v w="$window" -v hz="$hz" \
        'BEGIN { printf "%.1f %.3f\n", s * 60 / w, c / hz * 60 / w }'
}

printf "%-13s %-9s %14s %14s\n" scene build "wakeups/min" "cpu s/min"
for scene in working "open-session"; do
    for round in 1 2; do
        for which in main this; do
            bin=$base; [ "$which" = this ] && bin=$this
            read -r w c < <(measure "$bin" "$scene")
            printf "%-13s %-9s %14s %14s   (round %d)\n" "$scene" "$which" "$w" "$c" "$round"
        done
    done
done
