#!/usr/bin/env bash
# Start-up time and memory of the whole program on a real X server.
#   scripts/x11-fixture.sh -- bench/lifecycle-measure.sh <build dir> [switches]
# 1. Five starts with trayer as the tray host: the time from exec to the orb's
#    window being on screen (the tray icon and the first menu are made before
#    the orb), on a data file that exists already, as at every start but the
#    first; the same for a bare Qt program with a tray icon and a 70 x 70
#    window, alternating with ours. (How soon trayer embeds an icon varies by
#    seconds from one start to the next here, for the bare program too, so the
#    embedded icon makes a poor finish line.)
# 2. One run through many activations (default 3600) between two real X
#    clients: resident memory before and after.
set -uo pipefail
build=$(realpath "$1")
bin=$build/src/app/chronvel
baseline=$build/bench/tray-baseline/chronvel
switches=${2:-3600}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/x11-lib.sh"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
x11_track_pid $!
sleep 1

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# Milliseconds from exec to the 70 x 70 window being viewable, for one start.
start_time() {
    local t0 t1 pid
    t0=$(date +%s%N)
    XDG_DATA_HOME=$data "$1" >/dev/null 2>&1 &
    pid=$!
    local deadline=$((t0 + 10000000000))
    while ! xwininfo -root -tree 2>/dev/null | grep -q '"Chronvel": ("chronvel" "Chronvel")  70x70'; do
        sleep 0.002
        [ "$(date +%s%N)" -gt "$deadline" ] && break # reported as 10000 ms
    done
    t1=$(date +%s%N)
    kill -TERM $pid
    wait $pid
    echo $(( (t1 - t0) / 1000000 ))
}

data=$(mktemp -d)
start_time "$bin" >/dev/null # creates the data file
ours=() floor=()
for run in 1 2 3 4 5; do
    ours+=($(start_time "$bin"))
    floor+=($(start_time "$baseline"))
done
rm -rf "$data"
echo "start to orb on screen (ms), chronvel: ${ours[*]}; median $(printf '%s\n' "${ours[@]}" | median)"
echo "start to window on screen (ms), bare Qt tray program: ${floor[*]}; median $(printf '%s\n' "${floor[@]}" | median)"

x11_start_client xterm -title measure-xterm; A=$X11_WINDOW
x11_start_client xcalc; B=$X11_WINDOW
data=$(mktemp -d)
XDG_DATA_HOME=$data "$bin" >/dev/null 2>&1 &
pid=$!
x11_track_pid $pid
sleep 2
# Resident set and proportional set (shared library pages divided among the
# processes that map them), in kB.
rss() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r " (PSS " p ")" }' "/proc/$pid/smaps_rollup"; }
before=$(rss)
for ((i = 0; i < switches; i++)); do
    if ((i % 2)); then x11_activate "$A"; else x11_activate "$B"; fi
done
sleep 2
after=$(rss)
echo "resident memory: ${before} kB after start, ${after} kB after $switches activations"
kill -TERM $pid; wait $pid
echo "rows stored: $(sqlite3 "$data/Chronvel/data.db" 'SELECT count(*) FROM app_sessions')"
rm -rf "$data"
