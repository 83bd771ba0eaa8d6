#!/usr/bin/env bash
# The real program in a sway session, its windows on XWayland: showing the orb
# and clicking or dragging it with a pointer (a click opens the panel) leave
# the keyboard focus where the user had it, and nothing of ours is tracked as
# the frontmost application.
#   xwayland-focus.sh <path to chronvel> <path to chronvel_virtual_click>
# Needs the Wayland fixture started with --xwayland (WAYLAND_DISPLAY, SWAYSOCK,
# DISPLAY).
set -uo pipefail
bin=$(realpath "$1")
click=$(realpath "$2")
work=$(mktemp -d)
chronvel_pid=
foot_pid=
cleanup() {
    [ -n "$chronvel_pid" ] && kill "$chronvel_pid" 2>/dev/null
    [ -n "$foot_pid" ] && kill "$foot_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

focused() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        print(node.get("app_id") or node.get("window_properties", {}).get("class") or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
foot -a chronvel-focus-probe -T chronvel-focus-probe >/dev/null 2>&1 &
foot_pid=$!
for _ in $(seq 100); do
    [ "$(focused)" = chronvel-focus-probe ] && break
    sleep 0.1
done
[ "$(focused)" = chronvel-focus-probe ] || fail "foot never had the focus"

"$bin" >"$work/out.log" 2>&1 &
chronvel_pid=$!
orb=
for _ in $(seq 100); do
    orb=$(xdotool search --onlyvisible --class chronvel 2>/dev/null | head -1)
    [ -n "$orb" ] && break
    sleep 0.1
done
[ -n "$orb" ] || fail "the orb never showed on XWayland"
echo "orb window $orb: $(xprop -id "$orb" WM_PROTOCOLS)"
sleep 1.5 # a compositor that focuses new windows has done so by now
now=$(focused)
[ "$now" = chronvel-focus-probe ] || fail "the focus moved to '$now' when the orb showed"
xprop -id "$orb" WM_PROTOCOLS | grep -q WM_TAKE_FOCUS && fail "the orb still offers WM_TAKE_FOCUS"

# A left click on the orb's middle, as a mouse gives it (the layout is the
# fixture's one output, 1280x800, where XWayland's screen is too).
eval "$(xdotool getwindowgeometry --shell "$orb")"
"$click" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 1280 800 || fail "no pointer click"
shown=0
for _ in $(seq 30); do
    shown=$(xdotool search --onlyvisible --class chronvel 2>/dev/null | wc -l)
    [ "$shown" -ge 2 ] && break
    sleep 0.1
done
[ "$shown" -ge 2 ] || fail "the click on the orb opened no panel"
sleep 1.5
now=$(focused)
[ "$now" = chronvel-focus-probe ] || fail "the focus moved to '$now' when the orb was clicked"

# Unmanaged, the orb is still dragged by the hand: it follows the pointer.
eval "$(xdotool getwindowgeometry --shell "$orb")"
from_x=$X from_y=$Y
"$click" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 1280 800 $((X + WIDTH / 2 - 300)) \
    $((Y + HEIGHT / 2 + 200)) || fail "no pointer drag"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$orb")"
echo "orb dragged from $from_x,$from_y to $X,$Y"
[ $((X - from_x)) -eq -300 ] && [ $((Y - from_y)) -eq 200 ] || fail "the orb did not follow the drag"
[ "$(focused)" = chronvel-focus-probe ] || fail "the focus moved when the orb was dragged"

kill -TERM "$chronvel_pid"
wait "$chronvel_pid"
chronvel_pid=
rows=$(sqlite3 "$XDG_DATA_HOME/Chronvel/data.db" "SELECT bundleID, duration >= 1.0 FROM app_sessions ORDER BY id")
echo "stored: ${rows//$'\n'/; }"
[ "$rows" = "chronvel-focus-probe|1" ] || fail "expected one session of the terminal, stored: $rows"
echo "PASS: the focus stayed on the terminal while the orb showed and was clicked, and only the terminal was stored"
