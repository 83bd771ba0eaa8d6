#!/usr/bin/env bash
# The real program in a headless GNOME Shell session with Chronvel's
# extension enabled, its windows on the Shell's XWayland: an A-B-A run
# between two native foot windows (app ids "foot" and "chronvel-beta"; the
# Shell focuses a new window, and the one before when it closes), then the
# rows the program stored, read back with sqlite3 after SIGTERM.
#   scripts/gnome-fixture.sh --xwayland -- tools/gnome-aba.sh <chronvel>
set -uo pipefail
source "$(dirname "$0")/../scripts/shell-lib.sh"
bin=$(realpath "$1")
[ -n "${CHRONVEL_GNOME_FIXTURE:-}" ] && [ -n "${DISPLAY:-}" ] ||
    { echo "run inside scripts/gnome-fixture.sh --xwayland" >&2; exit 2; }
work=$(mktemp -d)

# The extension's own account of the focused window: (appId, wmClass, pid, title).
focus() {
    gdbus call --session -d com.chronvel.ShellFocus -o /com/chronvel/ShellFocus \
        -m com.chronvel.ShellFocus.GetFocus 2>/dev/null
}
wait_focus() { # wm class
    for _ in $(seq 100); do
        focus | grep -q "'$1'" && return 0
        sleep 0.1
    done
    return 1
}

foot -a foot -T alpha sleep 600 </dev/null >/dev/null 2>&1 &
track_pid $!
wait_focus foot || die "foot never had the focus"

export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
start_chronvel_orb "$bin" "$work/out.log" "XWayland"
sleep 1
echo "focused while Chronvel starts: $(focus)"
sleep 2
foot -a chronvel-beta -T beta sleep 600 </dev/null >/dev/null 2>&1 &
beta=$!
track_pid $beta
wait_focus chronvel-beta || die "the second window never had the focus"
echo "focused: $(focus)"
sleep 3
kill "$beta"
wait_focus foot || die "the focus did not come back to foot"
echo "focused: $(focus)"
sleep 3
kill -TERM "$chronvel"
wait "$chronvel"
print_stored_rows
