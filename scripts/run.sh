#!/usr/bin/env bash
# Sets everything up, builds, and starts Chronvel on the current display.
# Without a display it starts its own (Xvfb with openbox) so the program can
# be seen with a VNC-less screenshot: `import -window root shot.png`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${CHRONVEL_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ]; then
    echo "No DISPLAY: starting a virtual one (Xvfb :77 with openbox)."
    Xvfb :77 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    export DISPLAY=:77
    sleep 1
    openbox >/dev/null 2>&1 &
fi
# The dashboard beside the tracker, on a free port above 1023 when this build
# has no capability to bind 1012.
dashboard_port=${CHRONVEL_DASHBOARD_PORT:-1012}
"$build_dir/src/dashboard/chronvel-dashboard" --port "$dashboard_port" &
dashboard_pid=$!
trap 'kill $dashboard_pid 2>/dev/null' EXIT
"$build_dir/src/app/chronvel"
