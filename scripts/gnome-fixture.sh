#!/usr/bin/env bash
# Runs a command inside a headless GNOME Shell Wayland session:
#   scripts/gnome-fixture.sh [--xwayland] -- <command...>
# Starts two private D-Bus daemons (one stands in for the system bus, which
# the Shell insists on reaching), then gnome-shell --headless --wayland with
# GSettings in a key file that enables Chronvel's extension (the legacy form
# from data/gnome-shell, installed into a private XDG_DATA_HOME; the module
# form beside it as chronvel-focus-module@chronvel.com). Waits until
# the extension's bus name appears, hides the overview the Shell opens at
# start, exports the session's variables and runs the command. The buses
# activate nothing, so every process of the session is one started here;
# each is killed by its PID (the Shell by its own process group) afterwards,
# also on failure and on signals. The exit status is the command's.
#
# The command sees DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
# XDG_DATA_HOME, XDG_CONFIG_HOME, GSETTINGS_BACKEND=keyfile and
# CHRONVEL_GNOME_FIXTURE (the session's directory). With --xwayland the
# Shell also starts XWayland, as a desktop login does, and the command sees
# its DISPLAY and XAUTHORITY: Chronvel's own windows live there.
set -uo pipefail

xwayland=""
if [ "${1:-}" = "--xwayland" ]; then
    xwayland=1
    shift
fi
if [ "${1:-}" != "--" ] || [ $# -lt 2 ]; then
    echo "usage: $0 [--xwayland] -- <command...>" >&2
    exit 2
fi
shift

source_dir=$(cd "$(dirname "$0")/.." && pwd)
uuid=chronvel-focus@chronvel.com
dir=$(mktemp -d "${TMPDIR:-/tmp}/chronvel-gnome.XXXXXX")
shell_pid=""

script_name=gnome-fixture
work=$dir
log_lines=30
source "$source_dir/scripts/shell-lib.sh"

for tool in gnome-shell dbus-daemon gdbus setsid; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh --tests installs it)"
done

mkdir -p "$dir/run" "$dir/home" "$dir/config/glib-2.0/settings" \
    "$dir/data/applications" "$dir/data/gnome-shell/extensions/$uuid"
chmod 700 "$dir/run"
cp "$source_dir/data/gnome-shell/legacy/extension.js" \
    "$source_dir/data/gnome-shell/legacy/metadata.json" "$dir/data/gnome-shell/extensions/$uuid/"
# The module form too, under a uuid of its own: the Shell must refuse it for
# the versions its metadata does not claim, not fail on its syntax.
module_uuid=chronvel-focus-module@chronvel.com
mkdir -p "$dir/data/gnome-shell/extensions/$module_uuid"
cp "$source_dir/data/gnome-shell/module/extension.js" "$dir/data/gnome-shell/extensions/$module_uuid/"
cp "$source_dir/data/gnome-shell/module/metadata.json" "$dir/data/gnome-shell/extensions/$module_uuid/"
cat >"$dir/config/glib-2.0/settings/keyfile" <<EOF
[org/gnome/shell]
disable-user-extensions=false
enabled-extensions=['$uuid', '$module_uuid']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
EOF

start_bus system
start_bus session

export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config" \
    XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/home/.cache" GSETTINGS_BACKEND=keyfile \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/session.socket" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system.socket" \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1 GTK_A11Y=none
unset DISPLAY WAYLAND_DISPLAY
wayland_display="chronvel-gnome-$$"

# In its own process group, so that whatever it starts goes with it.
x11_flag=--no-x11
[ -n "$xwayland" ] && x11_flag=""
setsid gnome-shell --headless --wayland $x11_flag --virtual-monitor 1280x800 \
    --wayland-display "$wayland_display" </dev/null >"$dir/shell.log" 2>&1 &
shell_pid=$!
track_pid "$shell_pid" group

shell_call() { # object method [args...]
    gdbus call --session --timeout 5 -d "${SHELL_DEST:-org.gnome.Shell}" -o "$1" -m "$2" "${@:3}"
}
ready=""
for _ in $(seq 300); do
    kill -0 "$shell_pid" 2>/dev/null || die "gnome-shell exited"
    if SHELL_DEST=com.chronvel.ShellFocus shell_call /com/chronvel/ShellFocus \
        com.chronvel.ShellFocus.GetFocus >/dev/null 2>&1; then
        ready=1
        break
    fi
    sleep 0.1
done
[ -n "$ready" ] || die "the Chronvel extension did not appear on the session bus within 30 s"

# The Shell opens its overview at start, where no window can have the
# focus; its startup animation may still be on its way when the extension
# is ready. Wait for the overview to show (or 10 s), close it, and take it
# as closed once it stayed closed for a second.
overview() {
    shell_call /org/gnome/Shell org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive \
        2>/dev/null | grep -q true
}
for _ in $(seq 100); do
    overview && break
    sleep 0.1
done
hidden=""
closed_for=0
for _ in $(seq 150); do
    if overview; then
        closed_for=0
        shell_call /org/gnome/Shell org.freedesktop.DBus.Properties.Set \
            org.gnome.Shell OverviewActive "<false>" >/dev/null 2>&1
    elif ((++closed_for >= 10)); then
        hidden=1
        break
    fi
    sleep 0.1
done
[ -n "$hidden" ] || die "the overview did not close"

export WAYLAND_DISPLAY="$wayland_display" CHRONVEL_GNOME_FIXTURE="$dir"
if [ -n "$xwayland" ]; then
    # Mutter names the display it chose in its log, and keeps the key to it
    # in our runtime directory.
    x_display=$(grep -o 'Using public X11 display :[0-9]*' "$dir/shell.log" | head -n 1 | grep -o ':[0-9]*$')
    x_auth=$(ls "$dir"/run/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    [ -n "$x_display" ] && [ -n "$x_auth" ] || die "the Shell started no XWayland"
    export DISPLAY=$x_display XAUTHORITY=$x_auth
fi
version=$(shell_call /org/gnome/Shell org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion)
echo "gnome-fixture: GNOME Shell $version headless on $WAYLAND_DISPLAY${DISPLAY:+, XWayland on $DISPLAY}" >&2
run_and_exit "$@"
