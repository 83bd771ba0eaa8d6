#!/usr/bin/env bash
# The rows an A-B-A run stores on each Wayland desktop, printed as sqlite3
# reads them back: the switching tests of headless sway, KWin (kwin_wayland
# --virtual) and headless GNOME Shell, each in its fixture, through the real
# focus source, tracker and database file. The tests check the rows; this shows
# them whole.
#   tools/aba-rows.sh [build-dir]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0

# Runs one test function inside a fixture and prints what it logged: the
# stored rows (sqlite3 -header) and the test's verdict.
run() { # title, fixture command..., --, test binary, function
    local title=$1
    shift
    echo "== $title"
    local out
    out=$("$@" -maxwarnings 0 2>&1) || status=1
    # QtTest puts "QINFO  : Class::function() " before a logged message's
    # first line only: keep the message whole, and the verdicts.
    awk '/^QINFO/ { sub(/^QINFO *: [^(]*\([^)]*\) /, ""); keep = 1; print; next }
         /^(PASS|FAIL!|XFAIL|SKIP|QWARN|QDEBUG|Totals)/ { keep = 0 }
         /^(PASS|FAIL!|Totals)/ || (keep && NF) { print }' <<<"$out"
    echo
}

run "headless sway: foot, weston-terminal, foot" \
    scripts/wayland-fixture.sh -- "$build/tests/wayland/tst_wlr_session" \
    switchesBetweenTwoProgramsStoreThreeSessions
run "KWin (kwin_wayland --virtual): weston-terminal, weston-flower, weston-terminal" \
    scripts/wayland-fixture.sh --kwin -- "$build/tests/wayland/tst_kde_session" \
    switchesBetweenTwoProgramsStoreThreeSessions
run "headless GNOME Shell: foot, foot as chronvel-beta, foot" \
    scripts/gnome-fixture.sh -- "$build/tests/gnome/tst_gnome_shell_session" \
    switchesBetweenTwoApplicationsStoreThreeSessions
run "headless sway: foot, an empty workspace for 3 s, foot" \
    scripts/wayland-fixture.sh -- "$build/tests/wayland/tst_wlr_session" \
    "emptyWorkspaceEndsTheSession:seconds on an empty workspace end it"
run "headless sway: foot, a window under our own name, foot" \
    scripts/wayland-fixture.sh -- "$build/tests/wayland/tst_wlr_session" \
    ourOwnWindowIsNeverASwitch
run "KWin: weston-terminal, an empty desktop for 3 s, weston-terminal" \
    scripts/wayland-fixture.sh --kwin -- "$build/tests/wayland/tst_kde_session" \
    "emptyDesktopEndsTheSession:seconds on an empty desktop end it"
run "KWin: weston-terminal 1, weston-terminal 2 (another process), weston-terminal 1" \
    scripts/wayland-fixture.sh --kwin -- "$build/tests/wayland/tst_kde_session" \
    twoProcessesOfOneProgramAreOneSession
run "headless GNOME Shell: foot 1, foot 2 (another process), foot 1" \
    scripts/gnome-fixture.sh -- "$build/tests/gnome/tst_gnome_shell_session" \
    twoProcessesOfOneApplicationAreOneSession
exit $status
