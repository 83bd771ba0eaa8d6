#!/usr/bin/env bash
# The real program on sway without XWayland: it starts on Qt's Wayland
# platform, its orb shows at the top right as a floating window on every
# workspace without taking the focus, and neither showing nor clicking it (a pointer click,
# which gives it the focus there) is stored: the terminal the user was in
# keeps its one session.
#   native-wayland.sh <path to chronvel> <path to chronvel_virtual_click>
# Needs the Wayland fixture without --xwayland (WAYLAND_DISPLAY, SWAYSOCK).
set -uo pipefail
bin=$(realpath "$1")
click=$(realpath "$2")
[ -n "${SWAYSOCK:-}" ] && [ -z "${DISPLAY:-}" ] || { echo "run inside scripts/wayland-fixture.sh" >&2; exit 2; }
work=$(mktemp -d)
chronvel_pid= foot_pid=
cleanup() {
    [ -n "$chronvel_pid" ] && kill "$chronvel_pid" 2>/dev/null
    [ -n "$foot_pid" ] && kill "$foot_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/out.log" ] && tail -n 10 "$work/out.log"
    exit 1
}
# app_id and geometry of every window sway has, one a line.
windows() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("type") in ("con", "floating_con") and n.get("app_id"):
        r = n["rect"]
        print(n["app_id"], r["x"], r["y"], r["width"], r["height"], n.get("focused"),
              n.get("sticky"), n.get("type"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}

export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8 \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
unset QT_QPA_PLATFORM
foot -a chronvel-native-probe sleep 600 >/dev/null 2>&1 &
foot_pid=$!
for _ in $(seq 100); do windows | grep "^chronvel-native-probe .* True " >/dev/null && break; sleep 0.1; done
windows | grep "^chronvel-native-probe .* True " >/dev/null || fail "foot never had the focus"

"$bin" >"$work/out.log" 2>&1 &
chronvel_pid=$!
orb=
for _ in $(seq 100); do
    kill -0 "$chronvel_pid" 2>/dev/null || { wait "$chronvel_pid"; fail "chronvel exited with $?"; }
    orb=$(windows | grep "^com.chronvel.Chronvel ")
    [ -n "$orb" ] && break
    sleep 0.1
done
[ -n "$orb" ] || fail "the orb never showed"
echo "orb: $orb"
sleep 1.5
orb=$(windows | grep "^com.chronvel.Chronvel ")
windows | grep "^chronvel-native-probe .* True " >/dev/null || fail "the orb took the focus when it showed: $orb"
read -r _ x y _ _ _ sticky type <<<"$orb"
[ "$sticky" = True ] && [ "$type" = floating_con ] || fail "the orb is not floating on every workspace: $orb"
# Where the program places it (top right), not where sway would (centred).
[ "$x" -ge 1000 ] && [ "$y" -le 100 ] || fail "the orb is not at the top right: $orb"
read -r _ x y w h _ _ _ <<<"$orb"
"$click" $((x + w / 2)) $((y + h / 2)) 1280 800 || fail "no pointer click"
sleep 1.5

kill -TERM "$chronvel_pid"
wait "$chronvel_pid"
status=$?
chronvel_pid=
[ "$status" -eq 0 ] || fail "chronvel ended with $status"
rows=$(sqlite3 "$XDG_DATA_HOME/Chronvel/data.db" "SELECT bundleID, duration >= 3.0 FROM app_sessions ORDER BY id")
echo "stored: ${rows//$'\n'/; }"
[ "$rows" = "chronvel-native-probe|1" ] || fail "expected one session of the terminal, stored: $rows"
echo "PASS: chronvel ran on Wayland alone, and only the terminal was stored"
