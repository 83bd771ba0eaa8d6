#!/usr/bin/env bash
# Two computers, one history, with the real parts: two Syncthing instances on
# loopback sharing one folder, and the real program on computer A (under the
# X11 fixture) writing its copies into A's side of the folder. The copy must
# arrive whole on B's side and hold exactly the rows of A's data file, as
# sqlite3 sums them.
#   devices-sync.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) and syncthing.
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

work=$(mktemp -d)

# Two free loopback ports each (listen, and the GUI one above it).
free_port() {
    local port
    for port in $(shuf -i 20000-40000 -n 50); do
        ss -Htln "sport = :$port or sport = :$((port + 1))" | grep -q . || { echo "$port"; return; }
    done
    return 1
}

start_syncthing() { # home
    STNOUPGRADE=1 syncthing serve --home="$1" --no-browser --no-restart --logflags=0 \
        >"$1/log" 2>&1 &
    track_pid $!
}

mkdir -p "$work/a/sync" "$work/b/sync"
for side in a b; do
    syncthing generate --home="$work/$side/st" --no-default-folder >/dev/null 2>&1 ||
        die "syncthing generate ($side) failed"
done
port_a=$(free_port)
port_b=$(free_port)
while [ "$port_b" = "$port_a" ] || [ "$port_b" = "$((port_a + 1))" ] || [ "$port_a" = "$((port_b + 1))" ]; do
    port_b=$(free_port)
done
python3 "$here/syncthing-pair.py" "$work/a/st" "$port_a" "$work/a/sync" \
    "$work/b/st" "$port_b" "$work/b/sync" || die "pairing the two Syncthing homes failed"
start_syncthing "$work/a/st"
start_syncthing "$work/b/st"

# Computer A: the real program with the devices folder set.
mkdir -p "$work/a/config/Chronvel"
printf '[devices]\nfolder=%s\nname=Computer A\n' "$work/a/sync" >"$work/a/config/Chronvel/Chronvel.conf"
x11_start_client xterm -title devices-xterm
x11_activate "$X11_WINDOW"
HOME_DIR=$work/a
start_chronvel XDG_CONFIG_HOME="$work/a/config" || die "chronvel did not start"
sleep 4
x11_start_client xterm -title devices-second
x11_activate "$X11_WINDOW"
sleep 2.5
kill -TERM "$CHRONVEL_PID"
wait "$CHRONVEL_PID"
untrack_pid "$CHRONVEL_PID"

live="$work/a/Chronvel/data.db"
id=$(head -n 1 "$work/a/Chronvel/device-id" 2>/dev/null)
sums() { sqlite3 "$1" "SELECT count(*), printf('%.3f', total(duration)) FROM app_sessions"; }
expected=$(sums "$live")
echo "A's data file: $expected (rows, seconds); device $id"
[ "$(cut -d'|' -f1 <<<"$expected")" -ge 2 ] || fail "A stored fewer than two sessions"

# The copy on A's side, written at quit.
copy_sums() { # device folder: all month files together
    local f rows=0 secs=0 r s
    for f in "$1"/sessions-*.db; do
        [ -e "$f" ] || continue
        IFS='|' read -r r s < <(sums "$f")
        rows=$((rows + r))
        secs=$(awk -v a="$secs" -v b="$s" 'BEGIN { printf "%.3f", a + b }')
    done
    echo "$rows|$secs"
}
if [ -n "$id" ] && [ "$(copy_sums "$work/a/sync/$id")" = "$expected" ]; then
    pass "A's copy holds its data file's rows"
else
    fail "A's copy: $(copy_sums "$work/a/sync/$id") against $expected"
    cat "$work/a/out.log"
fi

# The copy arriving at B through Syncthing.
arrived=""
for _ in $(seq 120); do
    if [ -e "$work/b/sync/$id/device.json" ] && [ "$(copy_sums "$work/b/sync/$id")" = "$expected" ]; then
        arrived=yes
        break
    fi
    sleep 0.5
done
if [ -n "$arrived" ]; then
    pass "the copy arrived at B whole: $(copy_sums "$work/b/sync/$id")"
else
    fail "nothing or a different copy at B: $(ls -la "$work/b/sync/$id" 2>&1)"
    tail -n 20 "$work/a/st/log" "$work/b/st/log"
fi
# Only whole files under their final names, no journals, on either side.
stray=$(find "$work/a/sync/$id" "$work/b/sync/$id" -name '*-journal' -o -name '*-wal' -o -name '.tmp-*' 2>/dev/null)
[ -z "$stray" ] && pass "no journal or temporary files in the folder" || fail "stray files: $stray"
grep -q '"name": "Computer A"' "$work/b/sync/$id/device.json" 2>/dev/null &&
    pass "device.json names the computer" || fail "device.json: $(cat "$work/b/sync/$id/device.json" 2>&1)"
finish
