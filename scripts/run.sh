#!/usr/bin/env bash
# Installs what building and running need (not the test stack), builds, and
# starts Chronvel on the current display, with its dashboard beside it.
# Without a display (and without a Wayland session) it runs inside the X11
# fixture: a private Xvfb with openbox, both stopped
# with Chronvel, so nothing is left behind. A screenshot from another shell:
# DISPLAY=<shown> import -window root shot.png
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${CHRONVEL_BUILD_DIR:-build}
# The dashboard serves on 1012 (CHRONVEL_DASHBOARD_PORT changes it). Binding a
# port below 1024 takes root or the capability the package grants; without
# either it says so and Chronvel runs on ("Open Dashboard" tries again).
dashboard_port=${CHRONVEL_DASHBOARD_PORT:-1012}
"$build_dir/src/dashboard/chronvel-dashboard" --port "$dashboard_port" &
dashboard_pid=$!
trap 'kill $dashboard_pid 2>/dev/null' EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting a virtual one (Xvfb with openbox) for Chronvel."
    scripts/x11-fixture.sh -- sh -c 'echo "DISPLAY=$DISPLAY"; exec "$0"' "$build_dir/src/app/chronvel"
else
    "$build_dir/src/app/chronvel"
fi
