#!/usr/bin/env bash
# The real program on KWin with its default configuration (which hides the
# utility windows of inactive programs), its windows on KWin's XWayland,
# while a weston-terminal is the active window: a click on the orb shows the
# panel, Chronvel never becomes the active window, and only the terminal is
# stored.
#   kde-panel.sh <path to chronvel> [<screenshot.png>]
# Needs the Wayland fixture (sway, for KWin's window and the screenshot).
# KWin runs nested in sway with its own XWayland, on a private session bus;
# everything started here is stopped by its PID.
set -uo pipefail
bin=$(realpath "$1")
shot=${2:+$(realpath -m "$2")}
[ -n "${SWAYSOCK:-}" ] || { echo "run inside scripts/wayland-fixture.sh" >&2; exit 2; }
sway_display=$WAYLAND_DISPLAY
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do [ -s "$f" ] && { echo "--- $f"; tail -n 15 "$f"; }; done
    exit 1
}

dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" </dev/null >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
[ -s "$work/bus.address" ] || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")

# As in the fixture: a plain copy of KWin (the packaged file capability is
# refused in a container), an empty configuration (KWin's defaults), and a
# program KWin starts that writes its X display down.
mkdir "$work/kwin-bin" "$work/kwin-home"
cp /usr/bin/kwin_wayland "$work/kwin-bin/kwin_wayland"
printf '#!/bin/sh\nprintf "%%s\\n" "$DISPLAY" >%s.tmp && mv %s.tmp %s\n' \
    "$work/x11" "$work/x11" "$work/x11" >"$work/x11.sh"
chmod +x "$work/x11.sh"
env HOME="$work/kwin-home" XDG_CONFIG_HOME="$work/kwin-home/.config" KWIN_COMPOSE=Q QT_QPA_PLATFORM= \
    "$work/kwin-bin/kwin_wayland" --socket kwin-panel --no-lockscreen --width 1280 --height 800 \
    --xwayland "$work/x11.sh" </dev/null >"$work/kwin.log" 2>&1 &
pids+=($!)
for _ in $(seq 150); do [ -s "$work/x11" ] && break; sleep 0.1; done
[ -s "$work/x11" ] || fail "KWin started no XWayland"
kwin_socket=$XDG_RUNTIME_DIR/kwin-panel
x_display=$(head -n 1 "$work/x11")

terminal=org.freedesktop.weston.wayland-terminal
WAYLAND_DISPLAY=$kwin_socket weston-terminal --shell=/bin/sh </dev/null >/dev/null 2>&1 &
pids+=($!)
sleep 2
kwin_script() { # name source
    echo "$2" >"$work/$1.js"
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript \
        "$work/$1.js" "$1" >/dev/null &&
        gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
}
# KWin answers scripts only through their output: the active window's class
# goes to KWin's log, read back from there.
active_class() {
    local name=chronvel-ask-$RANDOM
    kwin_script "$name" "print('chronvel-active=' + (workspace.activeClient ? workspace.activeClient.resourceClass : ''));"
    sleep 0.5
    grep -o 'chronvel-active=[^ "]*' "$work/kwin.log" | tail -n 1 | cut -d= -f2
}
kwin_script chronvel-activate "var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
    if (String(all[i].resourceClass) == '$terminal') { workspace.activeClient = all[i]; break; }" ||
    fail "KWin runs no scripts"
sleep 1
[ "$(active_class)" = "$terminal" ] || fail "the terminal is not the active window"

export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8 \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE WAYLAND_DISPLAY=$kwin_socket DISPLAY=$x_display
unset SWAYSOCK
"$bin" >"$work/chronvel.log" 2>&1 &
chronvel=$!
pids+=("$chronvel")
orb=""
for _ in $(seq 100); do
    orb=$(xdotool search --onlyvisible --pid "$chronvel" 2>/dev/null | head -n 1)
    [ -n "$orb" ] && break
    sleep 0.1
done
[ -n "$orb" ] || fail "the orb never showed on KWin's XWayland"
sleep 1.5

# A click on the orb's middle opens the panel.
eval "$(xdotool getwindowgeometry --shell "$orb")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
shown=0
for _ in $(seq 30); do
    shown=$(xdotool search --onlyvisible --pid "$chronvel" 2>/dev/null | wc -l)
    [ "$shown" -ge 2 ] && break
    sleep 0.1
done
sleep 1
shown=$(xdotool search --onlyvisible --pid "$chronvel" 2>/dev/null | wc -l)
[ -n "$shot" ] && WAYLAND_DISPLAY=$sway_display grim "$shot" && echo "saved $shot"
echo "windows of ours shown: $shown"
[ "$shown" -ge 2 ] || fail "the panel did not show on KWin"
now=$(active_class)
[ "$now" = "$terminal" ] || fail "the active window became '$now'"

kill -TERM "$chronvel"
wait "$chronvel"
rows=$(sqlite3 "$XDG_DATA_HOME/Chronvel/data.db" "SELECT bundleID, duration >= 1.0 FROM app_sessions ORDER BY id")
echo "stored: ${rows//$'\n'/; }"
[ "$rows" = "$terminal|1" ] || fail "expected one session of the terminal, stored: $rows"
echo "PASS: the panel showed on default KWin, the terminal stayed active and alone stored"
