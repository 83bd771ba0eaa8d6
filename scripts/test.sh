#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the unit tests offscreen,
# then the tests that need a real X server inside the X11 fixture (Xvfb,
# openbox and real X clients), then the clang-format check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${CHRONVEL_BUILD_DIR:-build}

status=0
(cd "$build_dir" && ctest -L unit --output-on-failure --timeout 300) || status=1
# The list is read whole first: grep -q stops reading early, and under
# pipefail the writer's SIGPIPE would skip the X11 tests without a word.
x11_tests=$(ctest --test-dir "$build_dir" -N -L x11)
if [ -x scripts/x11-fixture.sh ] && grep -q "Test *#" <<<"$x11_tests"; then
    scripts/x11-fixture.sh -- ctest --test-dir "$build_dir" -L x11 --output-on-failure --timeout 300 || status=1
fi
# The dashboard's real executable and a real browser; no display needed.
(cd "$build_dir" && ctest -L dashboard --output-on-failure --timeout 300) || status=1
scripts/check-format.sh || status=1
exit $status
