#!/usr/bin/env bash
# The instance lock's socket name is predictable, so another local program
# can bind it first. A squatter that is not the user (another account's
# program, listening or not) must not keep Chronvel from starting, and one
# Chronvel must still refuse a second. The built program on a real X server.
#   instance-lock.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) and root, to run squatters as nobody.
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to run a squatter under another account"; exit 77; }

second_is_refused() {
    local out status
    out=$(XDG_DATA_HOME=$HOME_DIR timeout 10 "$bin" 2>&1)
    status=$?
    [ "$status" -eq 0 ] && echo "$out" | grep -q "Chronvel is already running"
}

# Binds the name Chronvel would use for $1 (its data folder) as the given
# account, listening or not, and stays; sets SQUATTER_PID.
squat() { # folder account listen
    local name
    name="chronvel:$(id -u):$(printf '%s' "$(realpath "$1")" | sha1sum | cut -d' ' -f1)"
    setpriv --reuid="$2" --regid="$2" --clear-groups /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0" + sys.argv[1])
if sys.argv[2] == "listen":
    s.listen(8)
print("bound", flush=True)
time.sleep(600)
' "$name" "$3" >"$HOME_DIR/squatter.log" 2>&1 &
    SQUATTER_PID=$!
    track_pid "$SQUATTER_PID"
    for _ in $(seq 100); do grep -q bound "$HOME_DIR/squatter.log" && return 0; sleep 0.05; done
    return 1
}

for account in 65534:listen 65534:bind; do
    HOME_DIR=$(mktemp -d)
    mkdir -p "$HOME_DIR/Chronvel"
    squat "$HOME_DIR/Chronvel" "${account%%:*}" "${account#*:}" ||
        { fail "$account: the squatter could not bind"; continue; }
    if start_chronvel && sleep 0.5 && kill -0 "$CHRONVEL_PID" 2>/dev/null; then
        pass "squatter uid ${account%%:*} (${account#*:}): Chronvel starts"
        second_is_refused && pass "squatter uid ${account%%:*} (${account#*:}): a second is still refused" ||
            fail "squatter uid ${account%%:*} (${account#*:}): a second instance ran"
    else
        fail "squatter uid ${account%%:*} (${account#*:}): Chronvel did not start: $(cat "$HOME_DIR/out.log")"
    fi
    kill -TERM "$CHRONVEL_PID" 2>/dev/null; wait "$CHRONVEL_PID" 2>/dev/null
    kill -TERM "$SQUATTER_PID"; wait "$SQUATTER_PID" 2>/dev/null
done

# The user's own running Chronvel still holds the name when its lock file
# is deleted: a second start is refused by the socket alone.
HOME_DIR=$(mktemp -d)
start_chronvel || fail "own instance: Chronvel did not start"
rm -f "$HOME_DIR/Chronvel/chronvel.lock"
for i in 1 2 3 4 5 6; do
    second_is_refused || { fail "own instance, lock file deleted: start $i was not refused"; break; }
done
[ "${i:-}" = 6 ] && pass "own instance, lock file deleted: six more starts refused (the backlog never fills)"
kill -TERM "$CHRONVEL_PID"; wait "$CHRONVEL_PID"

finish
