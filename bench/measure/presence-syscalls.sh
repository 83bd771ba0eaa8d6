#!/usr/bin/env bash
# What the GUI thread does while a session is open and nobody touches the
# machine, as system calls per file descriptor: shows the idle samples (a
# request and its reply on the idle source's own X connection) and how often
# they come, against the same build with idle detection off:
#   scripts/x11-fixture.sh -- scripts/dbus-fixture.sh -- \
#       bench/measure/presence-syscalls.sh <chronvel> [seconds]
# The wake-up counts of bench/measure/presence-wakeups.sh cannot show twelve samples a
# minute under a tick of sixty; this shows them one by one. strace slows the
# traced thread, so it measures counts, not time.
set -uo pipefail
bin=$(realpath "$1")
window=${2:-30}
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/shell-lib.sh"
command -v strace >/dev/null || { echo "presence-syscalls: strace is not installed (scripts/setup.sh --tests installs it)" >&2; exit 1; }
work=$(mktemp -d)

x11_start_client xterm -title syscalls
WIN=$X11_WINDOW

for idle in 300 0; do
    dir=$work/$idle
    mkdir -p "$dir/Chronvel"
    printf '[tracking]\nidleSeconds=%s\n' "$idle" >"$dir/Chronvel/Chronvel.conf"
    x11_activate "$WIN"
    XDG_DATA_HOME=$dir XDG_CONFIG_HOME=$dir LC_ALL=C.UTF-8 "$bin" >/dev/null 2>&1 &
    pid=$!
    track_pid "$pid"
    sleep 4
    # Only the GUI thread (no -f): the tick and the idle samples run there.
    timeout "$window" strace -p "$pid" -o "$dir/trace" 2>/dev/null
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    echo "idleSeconds=$idle: system calls of the GUI thread in $window s, by call(fd), and per minute"
    sed -E 's/^([a-z_0-9]+)\(([0-9]+)?.*/\1(\2)/' "$dir/trace" | grep -v '^restart_syscall' |
        sort | uniq -c | sort -rn | head -12 |
        awk -v w="$window" '{ printf "  %6d %-14s %7.1f/min\n", $1, $2, $1 * 60 / w }'
done
