#!/usr/bin/env bash
# The real program on headless sway, its windows on XWayland: an A-B-A run
# between two native Wayland terminals (foot, weston-terminal) switched with
# swaymsg, a screenshot of the screen with the orb while foot is in front,
# and the rows the program stored, read back with sqlite3 after SIGTERM.
#   scripts/wayland-fixture.sh --xwayland -- tools/orb-sway-shot.sh <chronvel> <out.png>
set -uo pipefail
source "$(dirname "$0")/../scripts/shell-lib.sh"
bin=$(realpath "$1")
out=$(realpath -m "$2")
[ -n "${SWAYSOCK:-}" ] && [ -n "${DISPLAY:-}" ] ||
    { echo "run inside scripts/wayland-fixture.sh --xwayland" >&2; exit 2; }
work=$(mktemp -d)

focus() { swaymsg "[app_id=\"^$1\$\"] focus" >/dev/null; }
focused() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        print(node.get("app_id") or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

foot sleep 600 </dev/null >/dev/null 2>&1 &
track_pid $!
weston-terminal --shell=/bin/sh </dev/null >/dev/null 2>&1 &
track_pid $!
for app in foot org.freedesktop.weston.wayland-terminal; do
    for _ in $(seq 100); do
        swaymsg -t get_tree | grep -q "\"app_id\": \"$app\"" && break
        sleep 0.1
    done
done
focus foot
[ "$(focused)" = foot ] || die "foot never had the focus"

export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
start_chronvel_orb "$bin" "$work/out.log" "XWayland"
sleep 3
focus org.freedesktop.weston.wayland-terminal
sleep 3
focus foot
sleep 3
grim "$out" || die "grim took no screenshot"
echo "saved $out (foot in front, $(focused) focused)"
kill -TERM "$chronvel"
wait "$chronvel"
print_stored_rows
