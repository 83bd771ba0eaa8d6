#!/usr/bin/env bash
# Wake-ups and CPU of the program while tracking, for the build before presence
# and this one, interleaved in the same run, on a real X server with private
# buses on which fake logind and ScreenSaver services run (so the bus watches
# are really subscribed):
#   scripts/x11-fixture.sh -- scripts/dbus-fixture.sh -- \
#       bench/measure/presence-wakeups.sh <baseline chronvel> <chronvel> [seconds]
# Variants: "main" (the baseline), "this" (default settings: idle after
# 300 s) and "idle0" (this build with [tracking] idleSeconds=0, no idle
# polling). Scenes: "working" (the pointer moves every 0.5 s, a window switch
# every 10 s) and "open-session" (a session is open, no input). Each variant
# runs with its own data and settings, settles for 4 s, then is measured over
# the window: voluntary context switches (each one a sleep that ended, i.e. a
# wake-up) of the GUI thread and of all its threads alive at both readings,
# and their CPU time (schedstat, ns), and user+system CPU of the whole process
# from /proc/PID/stat (exited threads included, 10 ms ticks). Rounds
# (ROUNDS, default 3) rotate the order of the variants so that the machine's
# load falls on all of them; the 1-minute load average is printed per row.
# RAW_DIR, when set, keeps each measurement's per-thread readings.
# Without the private buses the bus watches are not measured, and it says so.
set -uo pipefail
base=$(realpath "$1")
this=$(realpath "$2")
window=${3:-60}
rounds=${ROUNDS:-3}
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/shell-lib.sh"
hz=$(getconf CLK_TCK)
work=$(mktemp -d)

gui_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' /proc/"$1"/status; }
# "tid name switches cpu-ns" for every thread of the process (the name with
# its blanks made underscores). The CPU time comes from schedstat, in
# nanoseconds: /proc/PID/stat counts in clock ticks (10 ms), too coarse for
# a program that uses well under a second a minute.
thread_switches() {
    local t
    for t in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t"/comm 2>/dev/null)" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t"/status 2>/dev/null)" \
            "$(cut -d' ' -f1 "$t"/schedstat 2>/dev/null)"
    done
}
cputicks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }
load1() { cut -d' ' -f1 /proc/loadavg; }

# How many connections process $2 holds on bus $1 (system or session).
bus_connections() {
    local bus=$1 pid=$2 n=0 name owner
    for name in $(dbus-send --"$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
        owner=$(dbus-send --"$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null | awk '/uint32/ { print $2 }')
        [ "$owner" = "$pid" ] && n=$((n + 1))
    done
    echo "$n"
}

buses=no
if [ -n "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    fake="$here/tests/e2e/fake-desktop-services.py"
    /usr/bin/python3 "$fake" login1 "$work/services.log" "$work/none.db" &
    track_pid $!
    /usr/bin/python3 "$fake" screensaver "$work/services.log" &
    track_pid $!
    for _ in $(seq 100); do
        [ "$(grep -c ready "$work/services.log" 2>/dev/null)" = 2 ] && break
        sleep 0.05
    done
    [ "$(grep -c ready "$work/services.log" 2>/dev/null)" = 2 ] && buses=yes
fi
if [ "$buses" = yes ]; then
    echo "buses: private system and session buses with fake logind and ScreenSaver"
else
    echo "buses: none; the bus watches are NOT measured (run under scripts/dbus-fixture.sh)"
fi

# The X screen saver would start after 10 min without input (the server's
# default) and the program would count the user away in the middle of a
# later "open-session" window; every window starts with a fresh input too, so
# no variant reaches the idle threshold within it.
xset s off -dpms 2>/dev/null
x11_start_client xterm -title bench-a; WIN_A=$X11_WINDOW
x11_start_client xcalc; WIN_B=$X11_WINDOW

measure() { # variant scene; prints "gui/min all/min cpu-s/min load buses"
    local variant=$1 scene=$2 dir pid driver="" bin=$this s0 c0 s1 c1 t0 t1 conns="-"
    dir=$(mktemp -d)
    mkdir -p "$dir/Chronvel"
    [ "$variant" = main ] && bin=$base
    [ "$variant" = idle0 ] && printf '[tracking]\nidleSeconds=0\n' >"$dir/Chronvel/Chronvel.conf"
    x11_activate "$WIN_A"
    xdotool mousemove 640 400
    XDG_DATA_HOME=$dir XDG_CONFIG_HOME=$dir LC_ALL=C.UTF-8 "$bin" >/dev/null 2>&1 &
    pid=$!
    track_pid "$pid"
    sleep 4
    if [ "$buses" = yes ]; then
        conns="$(bus_connections system "$pid")/$(bus_connections session "$pid")"
    fi
    if [ "$scene" = working ]; then
        (i=0; while true; do
            xdotool mousemove $((100 + i % 300)) 200; sleep 0.5; i=$((i + 1))
            [ $((i % 20)) -eq 0 ] && { [ $((i % 40)) -eq 0 ] && x11_activate "$WIN_A" || x11_activate "$WIN_B"; }
        done) &
        driver=$!
        track_pid "$driver"
    fi
    s0=$(gui_switches "$pid"); c0=$(cputicks "$pid"); thread_switches "$pid" >"$dir/t0"
    sleep "$window"
    s1=$(gui_switches "$pid"); c1=$(cputicks "$pid"); thread_switches "$pid" >"$dir/t1"
    [ -n "$driver" ] && { pkill -P "$driver" 2>/dev/null; kill "$driver" 2>/dev/null; wait "$driver" 2>/dev/null; }
    kill -TERM "$pid"; wait "$pid" 2>/dev/null
    # Threads alive at both readings: one that left took its count along.
    # The per-thread wake-ups go to a file of their own for the breakdown;
    # threads that set no name of their own carry the program's, so the GUI
    # thread is told apart by its id.
    read -r t ns < <(awk -v scene="$scene" -v variant="$variant" -v w="$window" -v out="$work/threads" -v gui="$pid" '
        NR == FNR { a[$1] = $3; b[$1] = $4; next }
        ($1 in a) { s += $3 - a[$1]; n += $4 - b[$1]; by[$1 == gui ? "GUI" : "other:" $2] += $3 - a[$1] }
        END {
            for (k in by) printf "%s %s %s %.1f\n", scene, variant, k, by[k] * 60 / w >> out
            print s + 0, n + 0
        }' "$dir/t0" "$dir/t1")
    [ -n "${RAW_DIR:-}" ] && cat "$dir/t0" - "$dir/t1" <<<"--" >"$RAW_DIR/$scene-$variant-$(date +%s).txt"
    rm -rf "$dir"
    awk -v s=$((s1 - s0)) -v t="$t" -v ns="$ns" -v c=$((c1 - c0)) -v w="$window" -v hz="$hz" -v l="$(load1)" -v b="$conns" \
        'BEGIN { printf "%.1f %.1f %.1f %.2f %s %s\n", s * 60 / w, t * 60 / w, ns / 1e6 * 60 / w, c / hz * 60 / w, l, b }'
}

variants=(main this idle0)
echo "sys/ses: the program's connections on the system and session bus"
printf "%-13s %-6s %5s %13s %13s %11s %11s %6s %8s\n" scene build round "gui wake/min" "all wake/min" \
    "cpu ms/min" "ticks s/min" load1 "sys/ses"
for scene in working open-session; do
    for round in $(seq "$rounds"); do
        for k in 0 1 2; do
            variant=${variants[$(((k + round - 1) % 3))]}
            read -r g a c k2 l b < <(measure "$variant" "$scene")
            printf "%-13s %-6s %5d %13s %13s %11s %11s %6s %8s\n" "$scene" "$variant" "$round" "$g" "$a" "$c" "$k2" "$l" "$b"
            echo "$scene $variant $g $a $c" >>"$work/rows"
        done
    done
done

echo
echo "wake-ups per minute by thread (GUI, or other: its name), median over the rounds"
sort "$work/threads" | awk '
    function flush() { if (n) { m = 0; for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
                                m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
                                printf "%-13s %-6s %-20s %8.1f\n", key[1], key[2], key[3], m } n = 0 }
    { k = $1 " " $2 " " $3; if (k != last) { flush(); last = k; split(k, key, " ") } v[++n] = $4 }
    END { flush() }'

echo
echo "medians over $rounds rounds of ${window} s (ratio to main)"
printf "%-13s %-6s %20s %20s %20s\n" scene build "gui wake/min" "all wake/min" "cpu ms/min"
for scene in working open-session; do
    for variant in "${variants[@]}"; do
        awk -v s="$scene" -v v="$variant" '
            function median(x, n,   i, j, t) {
                for (i = 2; i <= n; i++) for (j = i; j > 1 && x[j - 1] > x[j]; j--) { t = x[j]; x[j] = x[j - 1]; x[j - 1] = t }
                return n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2
            }
            $1 == s && $2 == "main" { mg[++nm] = $3; ma[nm] = $4; mc[nm] = $5 }
            $1 == s && $2 == v { g[++n] = $3; a[n] = $4; c[n] = $5 }
            END {
                G = median(g, n); A = median(a, n); C = median(c, n)
                bg = median(mg, nm); ba = median(ma, nm); bc = median(mc, nm)
                printf "%-13s %-6s %11.1f (%5.2fx) %11.1f (%5.2fx) %11.1f (%5.2fx)\n", s, v, G, G / bg, A, A / ba, C, C / bc
            }' "$work/rows"
    done
done
