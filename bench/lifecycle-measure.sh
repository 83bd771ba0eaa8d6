#!/usr/bin/env bash
# Start-up time and memory of the whole program on a real X server.
#   scripts/x11-fixture.sh -- bench/lifecycle-measure.sh <build dir> [switches]
# ENTRIES=N installs N made-up desktop entries for our program to index.
# 1. Seven starts with trayer as the tray host, interleaved with a bare Qt
#    program with a tray icon and a 70 x 70 window: the time from exec to the
#    orb's window being viewable, on a data file that exists already, as at
#    every start but the first. The finish line is seen through X events by
#    bench/wait-viewable (a MapNotify, then the window and its frame mapped),
#    which listens before the program is started; nothing is polled. (How soon
#    trayer embeds an icon varies by seconds from one start to the next here,
#    for the bare program too, so the embedded icon makes a poor finish line.)
# 2. One run: resident memory after start, after 100 openings and closings of
#    the detail panel (clicks on the orb), and after many activations (default
#    600) between two real X clients; the bare program after start beside it.
set -uo pipefail
build=$(realpath "$1")
bin=$build/src/app/chronvel
baseline=$build/bench/tray-baseline/chronvel
switches=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/x11-lib.sh"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
x11_track_pid $!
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
start_time "$bin" >/dev/null # creates the data file
ours=() floor=()
for run in 1 2 3 4 5 6 7; do
    ours+=($(start_time "$bin"))
    floor+=($(start_time "$baseline"))
done
ratios=()
for i in "${!ours[@]}"; do ratios+=($(awk -v a="${ours[$i]}" -v b="${floor[$i]}" 'BEGIN { printf "%.2f", a / b }')); done
mo=$(printf '%s\n' "${ours[@]}" | median)
mf=$(printf '%s\n' "${floor[@]}" | median)
echo "desktop entries of our own: $entries"
echo "start to orb viewable (ms), chronvel: ${ours[*]}; median $mo"
echo "start to window viewable (ms), bare Qt tray program: ${floor[*]}; median $mf"
echo "ratio of medians: $(awk -v a="$mo" -v b="$mf" 'BEGIN { printf "%.2f", a / b }'); per pair: ${ratios[*]}"

x11_start_client xterm -title measure-xterm; A=$X11_WINDOW
x11_start_client xcalc; B=$X11_WINDOW
# Resident set, its anonymous part, and proportional set (shared library
# pages divided among the processes that map them), in kB.
rss() { awk '/^Rss:/ { r = $2 } /^Anonymous:/ { a = $2 } /^Pss:/ { p = $2 } END { print r " (anonymous " a ", PSS " p ")" }' "/proc/$1/smaps_rollup"; }

XDG_DATA_HOME=$data "$baseline" >/dev/null 2>&1 &
bare=$!
sleep 2
echo "resident memory, bare Qt tray program after start: $(rss $bare) kB"
kill -TERM $bare; wait $bare

XDG_DATA_HOME=$data "$bin" >/dev/null 2>&1 &
pid=$!
x11_track_pid $pid
sleep 2
echo "resident memory, chronvel after start: $(rss $pid) kB"
orb=$(xdotool search --onlyvisible --class Chronvel | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH > 100)) && { echo "$X $Y $WIDTH"; break; }
done)
read -r ox oy ow <<<"$orb"
cx=$((ox + ow / 2)) cy=$((oy + ow / 2))
for ((i = 0; i < 200; i++)); do # 100 openings, 100 closings
    xdotool mousemove --sync "$cx" "$cy" click 1 >/dev/null 2>&1
    sleep 0.05
done
sleep 1
echo "resident memory, chronvel after 100 openings of the panel: $(rss $pid) kB"
for ((i = 0; i < switches; i++)); do
    if ((i % 2)); then x11_activate "$A"; else x11_activate "$B"; fi
done
sleep 2
echo "resident memory, chronvel after $switches activations: $(rss $pid) kB"
kill -TERM $pid; wait $pid
echo "rows stored: $(sqlite3 "$data/Chronvel/data.db" 'SELECT count(*) FROM app_sessions')"
rm -rf "$data"
