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
script_name=dbus-fixture
work=$dir
source "$(dirname "$0")/shell-lib.sh"
command -v dbus-daemon >/dev/null || die "dbus-daemon is not installed (scripts/setup.sh --tests installs it)"

start_bus system
start_bus session
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system.socket"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/session.socket"
echo "dbus-fixture: private system and session buses in $dir" >&2
run_and_exit "$@"
