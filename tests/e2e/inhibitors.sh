#!/usr/bin/env bash
# A player's screen-saver inhibitor keeps the user present while no input
# comes, on every kind of desktop: nobody owning org.freedesktop.ScreenSaver
# (a bare window manager), GNOME's and KDE's ways of answering for it (fake
# services shaped like theirs); a real Inhibit call is made on the private
# session bus each time. A logind "idle" inhibitor counts only when it is the
# user's own. The built program with an idle threshold of 3 s; the rows are
# read back with sqlite3.
#   inhibitors.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) and the private buses (the D-Bus fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"
fake="$here/fake-desktop-services.py"

[ -n "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] ||
    { echo "needs the private buses of scripts/dbus-fixture.sh"; exit 1; }

# Starts a fake service of the given kind; sets SERVICE_PID.
start_fake() { # log kind args...
    local log=$1
    shift
    /usr/bin/python3 "$fake" "$1" "$log" "${@:2}" &
    SERVICE_PID=$!
    track_pid "$SERVICE_PID"
    for _ in $(seq 100); do grep -q "^ready" "$log" 2>/dev/null && return 0; sleep 0.05; done
    return 1
}
stop_pid() { kill -TERM "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
# Waits until nobody owns the name on the bus, so the next case's service
# is not queued behind the last one's.
wait_name_free() { # bus name
    for _ in $(seq 100); do
        dbus-send "--$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner "string:$2" 2>/dev/null | grep -q "boolean false" && return 0
        sleep 0.05
    done
    return 1
}
logged_at() { awk -v w="$2" '$1 == w { print $NF; exit }' "$1"; }
rows() {
    sqlite3 -separator ' ' "$HOME_DIR/Chronvel/data.db" \
        "SELECT (julianday(startTime) - 2440587.5) * 86400.0, (julianday(endTime) - 2440587.5) * 86400.0, duration FROM app_sessions ORDER BY startTime, id"
}
show() { rows | awk '{ printf "    start %.3f end %.3f duration %.3f\n", $1, $2, $3 }'; }
last_end() { rows | tail -n 1 | cut -d' ' -f2; }

x11_start_client xterm -title inhibitors; x11_activate "$X11_WINDOW"

# The player holds its inhibitor 8 s with no input at all, then lets go: the
# session runs until the release (within the one-second sampling), and the
# idle cut comes back to the release, not to the last input before it.
for desktop in ${DESKTOPS-bare gnome kde}; do
    LOG=$(mktemp)
    desktop_pid=""
    if [ "$desktop" != bare ]; then
        start_fake "$LOG" "$desktop" || fail "$desktop: the fake desktop did not start"
        desktop_pid=$SERVICE_PID
    fi
    start_with_idle 3 || fail "$desktop: chronvel did not start"
    sleep 1
    xdotool mousemove 10 $((100 + RANDOM % 300))
    t_input=$(now)
    start_fake "$LOG" inhibit 8 || fail "$desktop: the player did not start"
    player_pid=$SERVICE_PID
    for _ in $(seq 200); do grep -q "^released" "$LOG" && break; sleep 0.05; done
    t_release=$(logged_at "$LOG" released)
    sleep 6
    stop_pid "$CHRONVEL_PID"
    stop_pid "$player_pid"
    [ -n "$desktop_pid" ] && stop_pid "$desktop_pid"
    wait_name_free session org.freedesktop.ScreenSaver || fail "$desktop: the screen saver name stays owned"
    echo "$desktop: input $t_input, inhibited until $t_release"
    show
    end=$(last_end)
    if [ -n "$end" ] && [ -n "$t_release" ] &&
        awk -v e="$end" -v r="$t_release" 'BEGIN { exit !(e >= r - 1.3 && e <= r + 0.3) }'; then
        pass "$desktop: the inhibitor kept the session until its release"
    else
        fail "$desktop: the session ends at ${end:-nothing}, the inhibitor was released at ${t_release:-never} (last input $t_input)"
        cat "$HOME_DIR/out.log"
    fi
done

# logind's idle inhibitor: the user's own keeps the session whole; another
# account's does not, and the idle cut comes back to the last input.
for owner in ${OWNERS:-own other}; do
    LOG=$(mktemp)
    uid=$(id -u)
    [ "$owner" = other ] && uid=65534
    start_with_idle 3 || fail "logind $owner: chronvel did not start"
    FAKE_IDLE_INHIBITOR=1 FAKE_IDLE_INHIBITOR_UID=$uid start_fake "$LOG" login1 "$HOME_DIR/Chronvel/data.db" ||
        fail "logind $owner: the fake logind did not start"
    login_pid=$SERVICE_PID
    sleep 1
    xdotool mousemove 20 $((100 + RANDOM % 300))
    t_input=$(now)
    sleep 7
    t_stop=$(now)
    stop_pid "$CHRONVEL_PID"
    stop_pid "$login_pid"
    wait_name_free system org.freedesktop.login1 || fail "logind $owner: the name stays owned"
    echo "logind, $owner inhibitor (uid $uid): input $t_input, stop $t_stop"
    show
    want=$t_stop
    [ "$owner" = other ] && want=$t_input
    end=$(last_end)
    if [ -n "$end" ] && near "$end" "$want" 0.5; then
        pass "logind, $owner inhibitor: the session ends at $want"
    else
        fail "logind, $owner inhibitor: the session ends at ${end:-nothing}, expected $want"
        cat "$HOME_DIR/out.log"
    fi
done

finish
