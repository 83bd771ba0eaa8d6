#!/usr/bin/env bash
# The real program's first opening of the tray menu, seen from outside:
# trayer as the tray host, the program started with an empty history, then
# a plain click on the tray icon while wm-ping-probe asks the program's
# window for _NET_WM_PING every 10 ms. Prints the slowest answer around the
# click (the GUI thread's longest stall) and how many came later than 100 ms.
#   scripts/x11-fixture.sh -- bench/measure/menu-first-open.sh <chronvel> <wm-ping-probe> [wait s]
# `wait` is how long after start the click comes (default 5).
set -uo pipefail
bin=$(realpath "$1")
probe=$(realpath "$2")
wait_s=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false --tint 0xdddddd >/dev/null 2>&1 &
track_pid $!
sleep 1
data=$(mktemp -d)
XDG_DATA_HOME=$data XDG_CONFIG_HOME=$data LC_ALL=C.UTF-8 "$bin" >"$data/out.log" 2>&1 &
pid=$!
track_pid $pid
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window of the program"; exit 1; }
sleep "$wait_s"
"$probe" "$window" 3 10 &
probe_pid=$!
sleep 1
eval "$(xdotool getdisplaygeometry --shell)"
xdotool mousemove $((WIDTH - 12)) 12 click 1
wait "$probe_pid"
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
xdotool key Escape
rm -rf "$data"
