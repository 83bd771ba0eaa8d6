#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the unit tests offscreen,
# then the tests that need a real X server inside the X11 fixture (Xvfb,
# openbox and real X clients), then those that need D-Bus services inside the
# D-Bus fixture as well, those that need GNOME Shell inside the GNOME fixture
# (headless Shell, foot windows), the Wayland tests inside the Wayland fixture
# (headless sway, XWayland, KWin), then the clang-format check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
build_dir=${CHRONVEL_BUILD_DIR:-build}

status=0
(cd "$build_dir" && ctest -L unit --output-on-failure --timeout 300) || status=1
# The list is read whole first: grep -q stops reading early, and under
# pipefail the writer's SIGPIPE would skip the X11 tests without a word.
x11_tests=$(ctest --test-dir "$build_dir" -N -L x11)
if [ -x scripts/x11-fixture.sh ] && grep -q "Test *#" <<<"$x11_tests"; then
    scripts/x11-fixture.sh -- ctest --test-dir "$build_dir" -L x11 --output-on-failure --timeout 300 || status=1
fi
# D-Bus services (logind, the screen saver) on private buses, with a display.
dbus_tests=$(ctest --test-dir "$build_dir" -N -L dbus)
if grep -q "Test *#" <<<"$dbus_tests"; then
    scripts/x11-fixture.sh -- scripts/dbus-fixture.sh -- \
        ctest --test-dir "$build_dir" -L dbus --output-on-failure --timeout 300 || status=1
fi
gnome_tests=$(ctest --test-dir "$build_dir" -N -L gnome)
if [ -x scripts/gnome-fixture.sh ] && grep -q "Test *#" <<<"$gnome_tests"; then
    scripts/gnome-fixture.sh -- ctest --test-dir "$build_dir" -L gnome --output-on-failure --timeout 300 || status=1
fi
# The Wayland tests: headless sway (and XWayland in it) and KWin, on a
# private session bus.
wayland_tests=$(ctest --test-dir "$build_dir" -N -L wayland)
if [ -x scripts/wayland-fixture.sh ] && grep -q "Test *#" <<<"$wayland_tests"; then
    scripts/wayland-fixture.sh --kwin -- ctest --test-dir "$build_dir" -L wayland -LE xwayland \
        --output-on-failure --timeout 300 || status=1
    scripts/wayland-fixture.sh --xwayland -- ctest --test-dir "$build_dir" -L xwayland \
        --output-on-failure --timeout 300 || status=1
fi
# The dashboard's real executable and a real browser; no display needed.
(cd "$build_dir" && ctest -L dashboard --output-on-failure --timeout 300) || status=1
scripts/check-format.sh || status=1
exit $status
