#!/usr/bin/env bash
# Start-up time and memory of the whole program on a real X server.
#   scripts/x11-fixture.sh -- bench/measure/lifecycle.sh <build dir> [switches]
# ENTRIES=N installs N made-up desktop entries for our program to index.
# WINDOWS=N opens N small X windows before the memory part
#   (build/bench/many-windows: each its own class and 48 px icon, 4 to a
#   process and X connection, as Xvfb takes at most 256 clients).
# ACTIVE=1 keeps an xterm active during the starts, so that each start names
#   the frontmost application at once (and waits for the desktop entries).
# BEFORE=<binary> interleaves a third program, an earlier build of ours, in
#   the starts and measures its memory too: before and after in one run.
# 1. Seven starts with trayer as the tray host, interleaved with a bare Qt
#    program with a tray icon and a 70 x 70 window: the time from exec to the
#    orb's window being viewable, on a data file that exists already, as at
#    every start but the first. The finish line is seen through X events by
#    bench/probes/wait-viewable (a MapNotify, then the window and its frame mapped),
#    which listens before the program is started; nothing is polled. (How soon
#    trayer embeds an icon varies by seconds from one start to the next here,
#    for the bare program too, so the embedded icon makes a poor finish line.)
# 2. One run: resident memory after start, after 100 openings and closings of
#    the detail panel (clicks on the orb), and after many activations (default
#    600) between two real X clients (an hour of use, compressed); the bare
#    program after start beside it.
set -uo pipefail
build=$(realpath "$1")
bin=$build/src/app/chronvel
baseline=$build/bench/tray-baseline/chronvel
switches=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
track_pid $!
sleep 1

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

waiter=$build/bench/wait-viewable
[ -x "$waiter" ] || { echo "build $waiter first" >&2; exit 1; }

# Milliseconds from exec to a window of class Chronvel of at least 60 x 60
# being viewable, for one start.
start_time() {
    local t0 t1 pid waiter_pid fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    "$waiter" Chronvel 60 10000 >"$fifo" &
    waiter_pid=$!
    exec 3<"$fifo"
    read -r _ <&3 # "ready": it listens now
    t0=$(date +%s%N)
    XDG_DATA_HOME=$data "$1" >/dev/null 2>&1 &
    pid=$!
    if read -r t1 <&3 && wait "$waiter_pid"; then
        echo $(((t1 - t0) / 1000000))
    else
        echo "no window within 10 s" >&2
        echo 10000
    fi
    exec 3<&-
    rm -f "$fifo"
    kill -TERM $pid
    wait $pid
}

data=$(mktemp -d)
entries=${ENTRIES:-0}
if ((entries > 0)); then
    mkdir -p "$data/applications"
    for ((i = 0; i < entries; i++)); do
        printf '[Desktop Entry]\nType=Application\nName=Made-up %d\nExec=made-up-%d %%U\nIcon=made-up-%d\nStartupWMClass=MadeUp%d\nCategories=Utility;\n' \
            "$i" "$i" "$i" "$i" >"$data/applications/made-up-$i.desktop"
    done
fi
before=${BEFORE:-}
if [ "${ACTIVE:-0}" = 1 ]; then
    x11_start_client xterm -title active-xterm
    x11_activate "$X11_WINDOW"
fi
start_time "$bin" >/dev/null # creates the data file
ours=() floor=() earlier=()
for run in 1 2 3 4 5 6 7; do
    ours+=($(start_time "$bin"))
    floor+=($(start_time "$baseline"))
    [ -n "$before" ] && earlier+=($(start_time "$before"))
done
ratios=()
for i in "${!ours[@]}"; do ratios+=($(awk -v a="${ours[$i]}" -v b="${floor[$i]}" 'BEGIN { printf "%.2f", a / b }')); done
mo=$(printf '%s\n' "${ours[@]}" | median)
mf=$(printf '%s\n' "${floor[@]}" | median)
echo "desktop entries of our own: $entries"
echo "start to orb viewable (ms), chronvel: ${ours[*]}; median $mo"
echo "start to window viewable (ms), bare Qt tray program: ${floor[*]}; median $mf"
echo "ratio of medians: $(awk -v a="$mo" -v b="$mf" 'BEGIN { printf "%.2f", a / b }'); per pair: ${ratios[*]}"
if [ -n "$before" ]; then
    me=$(printf '%s\n' "${earlier[@]}" | median)
    echo "start to orb viewable (ms), earlier build: ${earlier[*]}; median $me; ratio to bare $(awk -v a="$me" -v b="$mf" 'BEGIN { printf "%.2f", a / b }')"
fi

x11_start_client xterm -title measure-xterm; A=$X11_WINDOW
x11_start_client xcalc; B=$X11_WINDOW
windows=${WINDOWS:-0}
if ((windows > 0)); then
    many=$build/bench/many-windows
    [ -x "$many" ] || { echo "build $many first" >&2; exit 1; }
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    "$many" "$windows" 4 >"$fifo" &
    track_pid $!
    read -r _ opened <"$fifo"
    rm -f "$fifo"
    # The window manager takes a while to manage that many; until it has
    # listed them all, the X server is busy for everyone.
    for ((i = 0; i < 120; i++)); do
        listed=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | tr ',' '\n' | grep -c 0x)
        ((listed >= windows)) && break
        sleep 0.5
    done
    echo "small X windows open: $opened ($(((windows + 3) / 4)) processes), listed by the window manager: $listed"
    x11_activate "$B"
fi
# Resident set, its anonymous part, and proportional set (shared library
# pages divided among the processes that map them), in kB.
rss() { awk '/^Rss:/ { r = $2 } /^Anonymous:/ { a = $2 } /^Pss:/ { p = $2 } END { print r " (anonymous " a ", PSS " p ")" }' "/proc/$1/smaps_rollup"; }

XDG_DATA_HOME=$data "$baseline" >/dev/null 2>&1 &
bare=$!
sleep 2
echo "resident memory, bare Qt tray program after start: $(rss $bare) kB"
kill -TERM $bare
wait $bare

# The orb's ball, found by the window of class Chronvel larger than the ball
# (its window holds the glow around it); prints "x y"
orb_centre() {
    local w
    for w in $(xdotool search --onlyvisible --class Chronvel 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if ((WIDTH >= 70 && WIDTH == HEIGHT)); then
            echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
            return 0
        fi
    done
    return 1
}

# Start, 100 openings of the panel, then many activations: an hour of use
# compressed into about a minute.
memory_run() {
    local program=$1 label=$2 pid centre cx cy i fifo waiter_pid
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    "$waiter" Chronvel 60 60000 >"$fifo" &
    waiter_pid=$!
    exec 4<"$fifo"
    read -r _ <&4
    XDG_DATA_HOME=$data "$program" >/dev/null 2>&1 &
    pid=$!
    track_pid $pid
    # The orb on screen, then two seconds to settle.
    read -r _ <&4 || echo "no orb on screen within 60 s for $label" >&2
    wait "$waiter_pid"
    exec 4<&-
    rm -f "$fifo"
    sleep 2
    echo "resident memory, $label after start: $(rss $pid) kB"
    if ! centre=$(orb_centre); then
        echo "no orb window found for $label" >&2
        kill -TERM $pid
        wait $pid
        return 1
    fi
    read -r cx cy <<<"$centre"
    # 100 openings, 100 closings. The pointer steps by a pixel between
    # clicks: "mousemove --sync" to where the pointer already is waits for a
    # motion that never comes.
    for ((i = 0; i < 200; i++)); do
        xdotool mousemove --sync "$((cx + i % 2))" "$cy" click 1 >/dev/null 2>&1
        sleep 0.05
    done
    sleep 1
    echo "resident memory, $label after 100 openings of the panel: $(rss $pid) kB"
    for ((i = 0; i < switches; i++)); do
        if ((i % 2)); then x11_activate "$A"; else x11_activate "$B"; fi
    done
    sleep 2
    echo "resident memory, $label after $switches activations: $(rss $pid) kB"
    kill -TERM $pid
    wait $pid
}
memory_run "$bin" chronvel
[ -n "$before" ] && memory_run "$before" "earlier build"
echo "rows stored: $(sqlite3 "$data/Chronvel/data.db" 'SELECT count(*) FROM app_sessions')"
rm -rf "$data"
