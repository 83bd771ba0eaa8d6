#!/usr/bin/env bash
# A picture of the tray menu as a user sees it: trayer as the tray host, the
# program started with an empty history, six seconds in xterm, then a plain
# click on the tray icon. The top right corner of the screen is saved.
#   scripts/x11-fixture.sh -- tools/menu-shot.sh <path to chronvel> <out.png>
set -uo pipefail
bin=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/shell-lib.sh"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false --tint 0xdddddd >/dev/null 2>&1 &
track_pid $!
sleep 1
x11_start_client xterm -title menu-shot
term=$X11_WINDOW

data=$(mktemp -d)
XDG_DATA_HOME=$data XDG_CONFIG_HOME=$data LC_ALL=C.UTF-8 "$bin" >"$data/out.log" 2>&1 &
pid=$!
track_pid $pid
sleep 2
xdotool windowactivate --sync "$term"
sleep 6

# The icon is the only one in the tray, which sits in the top right corner.
eval "$(xdotool getdisplaygeometry --shell)"
xdotool mousemove $((WIDTH - 12)) 12 click 1
sleep 1
import -window root -crop 420x360+$((WIDTH - 420))+0 +repage "$out"
echo "saved $out"
kill -TERM $pid
wait $pid 2>/dev/null
rm -rf "$data"
