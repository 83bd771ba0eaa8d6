#!/usr/bin/env bash
# Runs a command with a private system bus and a private session bus:
#   scripts/dbus-fixture.sh -- <command...>
# Each bus is a dbus-daemon of our own with an open policy, listening on a
# socket in a temporary directory; DBUS_SYSTEM_BUS_ADDRESS and
# DBUS_SESSION_BUS_ADDRESS point at them. Both are killed by their PID
# afterwards, also on failure and on signals. The exit status is the command's.
set -uo pipefail

if [ "${1:-}" != "--" ] || [ $# -lt 2 ]; then
    echo "usage: $0 -- <command...>" >&2
    exit 2
fi
shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/chronvel-dbus.XXXXXX")
bus_pids=()
cmd_pid=""
fixture_name=dbus-fixture
fixture_dir=$dir
fixture_stop() {
    local pid
    fixture_stop_pid "$cmd_pid"
    for pid in "${bus_pids[@]}"; do fixture_stop_pid "$pid"; done
    cmd_pid="" bus_pids=()
}
source "$(dirname "$0")/fixture-lib.sh"
fixture_traps
command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed (scripts/setup.sh --tests installs it)"

fixture_start_bus system
bus_pids+=("$fixture_bus_pid")
fixture_start_bus session
bus_pids+=("$fixture_bus_pid")
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system.socket"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/session.socket"
echo "dbus-fixture: private system and session buses in $dir" >&2
fixture_run "$@"
