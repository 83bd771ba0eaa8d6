#!/usr/bin/env bash
# Sleep and locks over D-Bus, for real: the built program against small fake
# logind and ScreenSaver services on private buses. logind starts after the
# program; an idle inhibitor is held all along, so the 3 s idle threshold
# never cuts (no input comes during the run).
#   presence-dbus.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) and the private buses (the D-Bus fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"
fake="$here/fake-desktop-services.py"

[ -n "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] ||
    { echo "needs the private buses of scripts/dbus-fixture.sh"; exit 1; }

fresh_home
LOG=$HOME_DIR/services.log
DB=$HOME_DIR/Chronvel/data.db
mkdir -p "$HOME_DIR/config/Chronvel"
printf '[tracking]\nidleSeconds=3\n' >"$HOME_DIR/config/Chronvel/Chronvel.conf"

control() { # bus method arguments...
    local bus=$1 dest=$2 method=$3
    shift 3
    dbus-send "--$bus" --print-reply --dest="$dest" /org/chronvel/Test "org.chronvel.Test.$method" "$@" >/dev/null
}
wait_log() { # pattern count
    for _ in $(seq 100); do
        local n
        n=$(grep -c "$1" "$LOG" 2>/dev/null)
        [ "${n:-0}" -ge "$2" ] && return 0
        sleep 0.05
    done
    return 1
}
rows() {
    sqlite3 -separator ' ' "$DB" \
        "SELECT (julianday(startTime) - 2440587.5) * 86400.0, (julianday(endTime) - 2440587.5) * 86400.0, duration FROM app_sessions ORDER BY id"
}
field() { rows | sed -n "${1}p" | cut -d' ' -f"$2"; }

/usr/bin/python3 "$fake" screensaver "$LOG" &
track_pid $!
wait_log "ready" 1 || fail "the fake screen saver did not start"

x11_start_client xterm -title presence-dbus; x11_activate "$X11_WINDOW"
start_chronvel XDG_CONFIG_HOME="$HOME_DIR/config" QT_LOGGING_RULES=chronvel.presence.debug=true

# logind arrives after the program: it takes its delay lock then.
sleep 1
FAKE_IDLE_INHIBITOR=${FAKE_IDLE_INHIBITOR:-1} /usr/bin/python3 "$fake" login1 "$LOG" "$DB" &
track_pid $!
if wait_log "inhibit sleep Chronvel delay" 1; then
    pass "logind arriving after the start: delay lock taken"
else
    fail "logind arriving after the start: no delay lock"
fi

sleep 1.5
t_sleep=$(now)
control system org.freedesktop.login1 Sleep boolean:true
if wait_log "released" 1 && grep -q "released rows=1" "$LOG"; then
    pass "PrepareForSleep(true): the session was stored before the delay lock was released"
else
    fail "PrepareForSleep(true): log [$(cat "$LOG")]"
fi
sleep 2
t_wake=$(now)
control system org.freedesktop.login1 Sleep boolean:false
wait_log "inhibit sleep Chronvel delay" 2 && pass "after the resume the delay lock is taken again" ||
    fail "no delay lock after the resume"
sleep 1.5
t_lock=$(now)
control system org.freedesktop.login1 SetLocked boolean:true
sleep 2
t_unlock=$(now)
control system org.freedesktop.login1 SetLocked boolean:false
sleep 1.5
t_saver=$(now)
control session org.freedesktop.ScreenSaver SetActive boolean:true
sleep 2
t_saver_off=$(now)
control session org.freedesktop.ScreenSaver SetActive boolean:false
# Past the idle threshold without input: the idle inhibitor keeps it whole.
sleep 7
t_end=$(now)
kill -TERM "$CHRONVEL_PID"
wait "$CHRONVEL_PID"

echo "sleep $t_sleep, wake $t_wake, lock $t_lock, unlock $t_unlock, saver on $t_saver, off $t_saver_off"
rows | awk '{ printf "    start %.3f end %.3f duration %.3f\n", $1, $2, $3 }'
check() { # what row field expected
    if near "$(field "$2" "$3")" "$4" 0.3; then pass "$1"; else fail "$1: row $2 field $3 is $(field "$2" "$3"), expected about $4"; fi
}
[ "$(rows | wc -l)" -eq 4 ] && pass "four sessions, none through an absence" || fail "expected four rows"
check "sleep ends the session" 1 2 "$t_sleep"
check "the resume starts one" 2 1 "$t_wake"
check "Lock ends it" 2 2 "$t_lock"
check "Unlock starts one" 3 1 "$t_unlock"
check "ActiveChanged(true) ends it" 3 2 "$t_saver"
check "ActiveChanged(false) starts one" 4 1 "$t_saver_off"
check "an idle inhibitor keeps the user present past idleSeconds" 4 2 "$t_end"
grep -v "^ready" "$LOG" | sed 's/^/    /'

finish
