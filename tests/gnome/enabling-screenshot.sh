#!/usr/bin/env bash
# Takes the screenshot of the enabling instructions for the documentation, as
# a GNOME user meets them: the real program in a headless GNOME Shell
# session (its windows on XWayland, as on a desktop login) while Chronvel's
# extension is disabled, its detail panel opened with a click on the orb.
#   scripts/gnome-fixture.sh --xwayland -- tests/gnome/enabling-screenshot.sh <build dir> <out.png>
# Prints the Shell's state of the extension and what the program tells the
# user (English and Chinese), then saves the Shell's screen.
set -euo pipefail
build_dir=$(realpath "$1")
out=$(realpath -m "$2")
uuid=chronvel-focus@chronvel.com
demo="$build_dir/tests/gnome/GnomeEnablingDemo"
bin="$build_dir/src/app/chronvel"
[ -n "${CHRONVEL_GNOME_FIXTURE:-}" ] || { echo "run inside scripts/gnome-fixture.sh --xwayland" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "the fixture needs --xwayland: Chronvel's windows live there" >&2; exit 2; }

gnome-extensions disable "$uuid"
for _ in $(seq 50); do
    gdbus call --session -d com.chronvel.ShellFocus -o /com/chronvel/ShellFocus \
        -m com.chronvel.ShellFocus.GetFocus >/dev/null 2>&1 || break
    sleep 0.1
done
# gnome-extensions info asks a helper program that the private bus does not
# start; the Shell answers the same question itself.
echo "The Shell's state of the extension (1 enabled, 2 disabled):"
gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
    -m org.gnome.Shell.Extensions.GetExtensionInfo "$uuid" | grep -o "'state': <[0-9.]*>"
echo "What Chronvel tells the user:"
LC_ALL=C.UTF-8 "$demo" limitation
LC_ALL=zh_CN.UTF-8 "$demo" limitation

pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait' EXIT
# A native window of the user's, which Chronvel cannot see.
foot -T "foot" -W 90x24 sh -c 'sleep 120' >/dev/null 2>&1 &
pids+=($!)
sleep 1
data="$CHRONVEL_GNOME_FIXTURE/chronvel"
XDG_DATA_HOME="$data" LC_ALL=C.UTF-8 "$bin" >"$CHRONVEL_GNOME_FIXTURE/chronvel.log" 2>&1 &
pid=$!
pids+=($pid)
orb=""
for _ in $(seq 100); do
    orb=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$orb" ] && break
    sleep 0.1
done
[ -n "$orb" ] || { echo "no orb on XWayland" >&2; cat "$CHRONVEL_GNOME_FIXTURE/chronvel.log" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$orb")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
windows=1
for _ in $(seq 50); do
    windows=$(xdotool search --onlyvisible --pid "$pid" | wc -l)
    [ "$windows" -ge 2 ] && break
    sleep 0.1
done
[ "$windows" -ge 2 ] || { echo "the click did not open the detail panel" >&2; exit 1; }
xdotool mousemove 1200 780
sleep 1.5
"$demo" capture "$out"
echo "saved $out"
