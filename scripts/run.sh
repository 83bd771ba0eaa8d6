#!/usr/bin/env bash
# Sets everything up, builds, and starts Chronvel on the current display.
# Without a display (and without a Wayland session) it runs inside the X11
# fixture: a private Xvfb with openbox, both stopped with Chronvel, so nothing
# is left behind. A screenshot from another shell: DISPLAY=<shown> import -window root shot.png
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${CHRONVEL_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting a virtual one (Xvfb with openbox) for Chronvel."
    exec scripts/x11-fixture.sh -- sh -c 'echo "DISPLAY=$DISPLAY"; exec "$0"' "$build_dir/src/app/chronvel"
fi
# The dashboard beside the tracker, on a free port above 1023 when this build
# has no capability to bind 1012.
dashboard_port=${CHRONVEL_DASHBOARD_PORT:-1012}
"$build_dir/src/dashboard/chronvel-dashboard" --port "$dashboard_port" &
dashboard_pid=$!
trap 'kill $dashboard_pid 2>/dev/null' EXIT
"$build_dir/src/app/chronvel"
