#!/usr/bin/env bash
# The real program on KWin, its windows on KWin's XWayland: an A-B-A run
# between weston-terminal and weston-flower (activated the way the tests do,
# by a KWin script), a screenshot with the orb while the terminal is in
# front, the rows the program stored, read back after SIGTERM, and whether
# its KWin script is loaded before and after.
#   scripts/wayland-fixture.sh -- tools/orb-kwin-shot.sh <chronvel> <out.png>
# KWin 5.27 composites with QPainter here and then offers no screenshot of
# its own, so it runs nested in the fixture's headless sway (its Wayland
# backend: one window on sway's output) on a private session bus, and grim
# takes sway's screen. Everything started here is stopped by its PID.
set -uo pipefail
source "$(dirname "$0")/../scripts/shell-lib.sh"
bin=$(realpath "$1")
out=$(realpath -m "$2")
[ -n "${SWAYSOCK:-}" ] || { echo "run inside scripts/wayland-fixture.sh" >&2; exit 2; }
sway_display=$WAYLAND_DISPLAY
work=$(mktemp -d)

dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" </dev/null >"$work/bus.log" 2>&1 &
track_pid $!
for _ in $(seq 50); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
[ -s "$work/bus.address" ] || die "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")

# As in the fixture: a plain copy runs where the packaged binary's file
# capability is refused. KWin writes its X display down through a program
# it starts.
mkdir "$work/kwin-bin" "$work/kwin-home"
cp /usr/bin/kwin_wayland "$work/kwin-bin/kwin_wayland"
printf '#!/bin/sh\nprintf "%%s\\n" "$DISPLAY" >%s.tmp && mv %s.tmp %s\n' \
    "$work/x11" "$work/x11" "$work/x11" >"$work/x11.sh"
chmod +x "$work/x11.sh"
env HOME="$work/kwin-home" XDG_CONFIG_HOME="$work/kwin-home/.config" KWIN_COMPOSE=Q QT_QPA_PLATFORM= \
    "$work/kwin-bin/kwin_wayland" --socket kwin-shot --no-lockscreen --width 1280 --height 800 \
    --xwayland "$work/x11.sh" </dev/null >"$work/kwin.log" 2>&1 &
track_pid $!
for _ in $(seq 150); do [ -s "$work/x11" ] && break; sleep 0.1; done
[ -s "$work/x11" ] || die "KWin started no XWayland"
kwin_socket=$XDG_RUNTIME_DIR/kwin-shot
x_display=$(head -n 1 "$work/x11")

on_kwin() { WAYLAND_DISPLAY=$kwin_socket "$@" </dev/null >/dev/null 2>&1 & track_pid $!; }
on_kwin weston-flower
sleep 1
on_kwin weston-terminal --shell=/bin/sh
sleep 2

# Activates the first window of a resource class, as a click would.
activate() {
    local name=chronvel-shot-$RANDOM
    cat >"$work/$name.js" <<EOF
var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
    if (String(all[i].resourceClass) == "$1") { workspace.activeClient = all[i]; break; }
EOF
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript \
        "$work/$name.js" "$name" >/dev/null && \
        gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
}

terminal=org.freedesktop.weston.wayland-terminal
flower=org.freedesktop.weston.flower
activate "$terminal" || die "KWin runs no scripts"
sleep 1
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8 \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE WAYLAND_DISPLAY=$kwin_socket DISPLAY=$x_display
unset SWAYSOCK
start_chronvel_orb "$bin" "$work/chronvel.log" "KWin's XWayland"
sleep 3
activate "$flower"
sleep 3
activate "$terminal"
sleep 3
WAYLAND_DISPLAY=$sway_display grim "$out" || die "grim took no screenshot"
echo "saved $out"
loaded() {
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.isScriptLoaded \
        chronvel-activation
}
echo "Chronvel's KWin script while it runs: $(loaded)"
kill -TERM "$chronvel"
wait "$chronvel"
echo "after SIGTERM: $(loaded)"
print_stored_rows
