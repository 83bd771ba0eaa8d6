#!/usr/bin/env bash
# The menu and the panel never wait on the data file: while another program
# holds it locked, and while the file has been replaced by a FIFO (whose
# opening blocks until someone writes to it), the tray menu and the detail
# panel open and close, and the program keeps answering _NET_WM_PING within
# 100 ms (wm-ping-probe asks its orb every 10 ms). Afterwards the session is
# still stored where it belongs.
#   views-off-disk.sh <path to chronvel> <path to wm-ping-probe>
# Needs DISPLAY (the X11 fixture).
set -uo pipefail
bin=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

fresh_home
DB=$HOME_DIR/Chronvel/data.db

trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false --tint 0xdddddd >/dev/null 2>&1 &
track_pid $!
x11_start_client xterm -title views-off-disk
x11_activate "$X11_WINDOW"
start_chronvel || die "chronvel did not start"
# The orb: the program's visible window that is not the 22 px tray icon.
orb=""
for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --pid "$CHRONVEL_PID" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -ge 70 ] && orb=$w
    done
    [ -n "$orb" ] && break
    sleep 0.1
done
[ -n "$orb" ] || die "no orb on screen"
sleep 2.5 # the session's first checkpoint is stored
eval "$(xdotool getwindowgeometry --shell "$orb")"
orb_x=$((X + WIDTH / 2)) orb_y=$((Y + HEIGHT / 2))
eval "$(xdotool getdisplaygeometry --shell)"
tray_x=$((WIDTH - 12)) tray_y=12

# Opens and closes the tray menu and the panel twice while the probe runs;
# prints the probe's summary.
use_the_views() {
    "$probe" "$orb" 4 10 >"$HOME_DIR/probe.log" 2>&1 &
    local probe_pid=$!
    sleep 0.3
    for _ in 1 2; do
        xdotool mousemove "$tray_x" "$tray_y" click 1
        sleep 0.5
        xdotool mousemove 300 500 click 1 # outside the menu: it closes
        sleep 0.3
        xdotool mousemove "$orb_x" "$orb_y" click 1 # the panel opens and reads today
        sleep 0.5
        # SHOT=<file>: a picture of the open panel, to look at by hand.
        [ -n "${SHOT:-}" ] && import -window root "$SHOT"
        xdotool search --onlyvisible --pid "$CHRONVEL_PID" 2>/dev/null | wc -l >>"$HOME_DIR/windows.log"
        xdotool mousemove "$orb_x" "$orb_y" click 1
        sleep 0.3
    done
    x11_activate "$X11_WINDOW"
    wait "$probe_pid"
    cat "$HOME_DIR/probe.log"
}
# 0 when every ping was answered within 100 ms; an unanswered one counts too.
late_count() {
    awk '{ for (i = 1; i < NF; i++) { if ($i == "pings") sent = $(i + 1); if ($i == "answered") got = $(i + 1) }
           n = split($0, f, "later than 100 ms: "); late = f[2] + 0 }
         END { print late + (sent - got) }' "$HOME_DIR/probe.log"
}

# Once without the probe: a window's first showing has costs of its own.
use_the_views >/dev/null
: >"$HOME_DIR/windows.log"

# Another program holds the file for 4 s.
/usr/bin/python3 - "$DB" "$HOME_DIR/holder.log" <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "a").write("locked\n")
time.sleep(4)
db.execute("COMMIT")
PY
track_pid $!
for _ in $(seq 100); do grep -q locked "$HOME_DIR/holder.log" 2>/dev/null && break; sleep 0.02; done
echo "file locked: $(use_the_views)"
[ "$(late_count)" = 0 ] && pass "the views opened without waiting while the file was locked" ||
    fail "the GUI thread waited while the file was locked"
sleep 1

# The file replaced by a FIFO that nobody writes to.
mv "$DB" "$DB.aside"
mkfifo -m 600 "$DB"
echo "file is a FIFO: $(use_the_views)"
[ "$(late_count)" = 0 ] && pass "the views opened without waiting on a FIFO in the file's place" ||
    fail "the GUI thread waited on the FIFO"
# Whatever still waits on the FIFO is let go (a reader and writer at once
# never blocks), then the file comes back.
exec 3<>"$DB"
sleep 0.3
exec 3>&-
rm -f "$DB"
mv "$DB.aside" "$DB"

# The orb and the panel were both up after each click that opened the panel.
[ "$(sort -n "$HOME_DIR/windows.log" | head -n 1)" -ge 2 ] &&
    pass "the panel opened each time" || fail "the panel did not open: $(tr '\n' ' ' <"$HOME_DIR/windows.log")"
stop_pid "$CHRONVEL_PID"
rows=$(sqlite3 "$DB" "SELECT count(*) FROM app_sessions WHERE appName = 'XTerm' OR bundleID LIKE '%xterm%'")
[ "${rows:-0}" -ge 1 ] && pass "the session was stored" || {
    fail "no row for the terminal"
    print_stored_rows
}
finish
