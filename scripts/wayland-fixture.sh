#!/usr/bin/env bash
# Runs a command against real, headless Wayland compositors:
#   scripts/wayland-fixture.sh [--xwayland] [--kwin] -- <command...>
# Starts sway headless (pixman renderer, no input devices) as an unprivileged
# user, since sway refuses to run as root, with its own runtime directory;
# waits until its IPC answers and exports WAYLAND_DISPLAY (the socket's full
# path) and SWAYSOCK to the command. --xwayland also starts XWayland inside
# sway and exports its DISPLAY. --kwin starts a private session bus and
# kwin_wayland --virtual on it and exports DBUS_SESSION_BUS_ADDRESS and
# CHRONVEL_KWIN_DISPLAY (the KWin socket's full path). Every process started
# here is killed by its PID afterwards, also on failure and on signals. The
# exit status is the command's.
set -uo pipefail

xwayland=""
kwin=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    case "$1" in
    --xwayland) xwayland=1 ;;
    --kwin) kwin=1 ;;
    *) break ;;
    esac
    shift
done
if [ "${1:-}" != "--" ] || [ $# -lt 2 ]; then
    echo "usage: $0 [--xwayland] [--kwin] -- <command...>" >&2
    exit 2
fi
shift

user=chronvel-wl
base=$(mktemp -d "${TMPDIR:-/tmp}/chronvel-wl.XXXXXX")
chmod 755 "$base"
sway_pid="" bus_pid="" kwin_pid=""

script_name=wayland-fixture
work=$base
source "$(dirname "$0")/shell-lib.sh"

for tool in sway swaymsg setpriv; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh --tests installs it)"
done
# sway will not run as root; it gets a system user of its own.
if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
        die "cannot create the user $user"
    as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
else
    as_user=()
fi

# --- sway ---------------------------------------------------------------
sway_dir=$base/sway
mkdir -m 700 "$sway_dir"
[ ${#as_user[@]} -gt 0 ] && chown "$user:" "$sway_dir"
{
    if [ -n "$xwayland" ]; then echo "xwayland force"; else echo "xwayland disable"; fi
    echo "output HEADLESS-1 resolution 1280x800"
    # Windows are switched by the test, never by a pointer that happens to be there.
    echo "focus_follows_mouse no"
} >"$base/sway.conf"
(cd "$sway_dir" && exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$sway_dir" \
    XDG_RUNTIME_DIR="$sway_dir" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$base/sway.conf") </dev/null >"$base/sway.log" 2>&1 &
sway_pid=$!
track_pid "$sway_pid"
ready=""
for _ in $(seq 100); do
    kill -0 "$sway_pid" 2>/dev/null || die "sway exited"
    sock=$(ls "$sway_dir"/sway-ipc.*.sock 2>/dev/null | head -n 1)
    display=$(ls "$sway_dir" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n 1)
    if [ -n "$sock" ] && [ -n "$display" ] && SWAYSOCK=$sock swaymsg -t get_version >/dev/null 2>&1; then
        ready=1
        break
    fi
    sleep 0.1
done
[ -n "$ready" ] || die "sway did not answer on its IPC socket"
export SWAYSOCK=$sock WAYLAND_DISPLAY=$sway_dir/$display

if [ -n "$xwayland" ]; then
    # sway hands its DISPLAY to what it starts: ask a child for it. XWayland
    # admits only its own user; the child lets ours in too.
    swaymsg exec "xhost +si:localuser:$(id -un) >/dev/null && printenv DISPLAY >$sway_dir/display.tmp && mv $sway_dir/display.tmp $sway_dir/display" \
        >/dev/null || die "swaymsg exec failed"
    x_display=""
    for _ in $(seq 100); do
        [ -s "$sway_dir/display" ] && x_display=$(head -n 1 "$sway_dir/display")
        [ -n "$x_display" ] && DISPLAY=$x_display xdpyinfo >/dev/null 2>&1 && break
        x_display=""
        sleep 0.1
    done
    [ -n "$x_display" ] || die "XWayland did not start inside sway"
    export DISPLAY=$x_display
else
    unset DISPLAY
fi

# The command's own runtime directory (clients keep sockets there).
export XDG_RUNTIME_DIR=$base/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- KWin on a private session bus --------------------------------------
if [ -n "$kwin" ]; then
    command -v kwin_wayland >/dev/null || die "kwin_wayland is not installed"
    dbus-daemon --session --nofork --print-address=3 3>"$base/bus.address" </dev/null \
        >"$base/bus.log" 2>&1 &
    bus_pid=$!
    track_pid "$bus_pid"
    for _ in $(seq 50); do
        [ -s "$base/bus.address" ] && break
        sleep 0.1
    done
    [ -s "$base/bus.address" ] || die "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$base/bus.address")
    # The packaged binary carries a file capability (cap_sys_resource) that a
    # container refuses to execute. A plain copy has none; it must keep the
    # name kwin_wayland, or KWin's own platform plugin declines to load.
    mkdir "$base/kwin-bin" "$base/kwin-home"
    cp /usr/bin/kwin_wayland "$base/kwin-bin/kwin_wayland"
    HOME=$base/kwin-home XDG_CONFIG_HOME=$base/kwin-home/.config KWIN_COMPOSE=Q \
        QT_QPA_PLATFORM= "$base/kwin-bin/kwin_wayland" --virtual --socket kwin-test \
        --no-lockscreen --width 1280 --height 800 </dev/null >"$base/kwin.log" 2>&1 &
    kwin_pid=$!
    track_pid "$kwin_pid"
    ready=""
    for _ in $(seq 150); do
        kill -0 "$kwin_pid" 2>/dev/null || die "kwin_wayland exited"
        if [ -S "$XDG_RUNTIME_DIR/kwin-test" ] && dbus-send --session --print-reply \
            --dest=org.kde.KWin /Scripting org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; then
            ready=1
            break
        fi
        sleep 0.1
    done
    [ -n "$ready" ] || die "kwin_wayland did not come up"
    export CHRONVEL_KWIN_DISPLAY=$XDG_RUNTIME_DIR/kwin-test
fi

echo "wayland-fixture: sway on $WAYLAND_DISPLAY${DISPLAY:+, XWayland on $DISPLAY}${kwin:+, KWin on $CHRONVEL_KWIN_DISPLAY}" >&2
run_and_exit "$@"
