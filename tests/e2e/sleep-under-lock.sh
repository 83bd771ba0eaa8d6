#!/usr/bin/env bash
# The machine goes to sleep while another program holds the data file locked:
# the program must keep answering (wm-ping-probe asks its orb for
# _NET_WM_PING every 10 ms; no answer may come later than 100 ms), and
# logind's delay lock must be let go only once the lock is gone and the cut
# session is stored. Fake logind on the private system bus.
#   sleep-under-lock.sh <path to chronvel> <path to wm-ping-probe>
# Needs DISPLAY (the X11 fixture) and the private buses (the D-Bus fixture).
set -uo pipefail
bin=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"
fake="$here/fake-desktop-services.py"

[ -n "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] || { echo "needs the private buses of scripts/dbus-fixture.sh"; exit 1; }

fresh_home
LOG=$HOME_DIR/services.log
DB=$HOME_DIR/Chronvel/data.db
logged_at() { awk -v w="$1" '$1 == w { print $NF; exit }' "$LOG"; }

x11_start_client xterm -title sleep-under-lock
x11_activate "$X11_WINDOW"
start_chronvel || die "chronvel did not start"
/usr/bin/python3 "$fake" login1 "$LOG" "$DB" &
track_pid $!
for _ in $(seq 100); do grep -q "inhibit sleep Chronvel delay" "$LOG" 2>/dev/null && break; sleep 0.05; done
grep -q "inhibit sleep Chronvel delay" "$LOG" || die "no sleep delay lock taken"
orb=$(xdotool search --onlyvisible --pid "$CHRONVEL_PID" 2>/dev/null | head -n 1)
[ -n "$orb" ] || die "no window of the program"
sleep 1.5

# Another program holds the file for 1.5 s, across the announcement.
/usr/bin/python3 - "$DB" "$HOME_DIR/holder.log" <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "a").write("locked %.6f\n" % time.time())
time.sleep(1.5)
db.execute("COMMIT")
open(sys.argv[2], "a").write("unlocked %.6f\n" % time.time())
PY
track_pid $!
for _ in $(seq 100); do grep -q locked "$HOME_DIR/holder.log" 2>/dev/null && break; sleep 0.02; done
"$probe" "$orb" 3 10 >"$HOME_DIR/probe.log" 2>&1 &
probe_pid=$!
sleep 0.2
t_sleep=$(now)
dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/chronvel/Test \
    org.chronvel.Test.Sleep boolean:true >/dev/null
wait "$probe_pid"
for _ in $(seq 100); do grep -q "^released" "$LOG" && break; sleep 0.05; done

unlocked=$(awk '$1 == "unlocked" { print $2 }' "$HOME_DIR/holder.log")
released=$(logged_at released)
echo "sleep $t_sleep, lock let go $unlocked, delay lock released $released; $(cat "$HOME_DIR/probe.log")"
late=$(sed -n 's/.*later than 100 ms: \([0-9]*\).*/\1/p' "$HOME_DIR/probe.log")
[ "${late:-x}" = 0 ] && pass "the program answered within 100 ms throughout" ||
    fail "the GUI thread waited: $(cat "$HOME_DIR/probe.log")"
if [ -n "$released" ] && [ -n "$unlocked" ] &&
    awk -v r="$released" -v u="$unlocked" 'BEGIN { exit !(r >= u) }'; then
    pass "the delay lock was held until the file could be written"
else
    fail "the delay lock went at ${released:-never}, the file was free at ${unlocked:-never}"
fi
end=$(sqlite3 "$DB" "SELECT (julianday(endTime) - 2440587.5) * 86400.0 FROM app_sessions ORDER BY id DESC LIMIT 1")
near "$end" "$t_sleep" 0.3 && pass "the cut session was stored, ending at the sleep" ||
    fail "the last row ends at $end, the sleep came at $t_sleep"
finish
