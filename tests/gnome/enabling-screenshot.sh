#!/usr/bin/env bash
# Takes the screenshot of the enabling instructions for the documentation:
#   scripts/gnome-fixture.sh -- tests/gnome/enabling-screenshot.sh <build dir> <out.png>
# Disables Chronvel's extension as a user might, then shows in a foot window
# on the headless Shell what gnome-extensions says about it and what Chronvel
# tells the user (in English and Chinese), and saves the Shell's screen.
set -euo pipefail
build_dir=$1
out=$2
uuid=chronvel-focus@chronvel.com
demo="$build_dir/tests/gnome/GnomeEnablingDemo"
[ -n "${CHRONVEL_GNOME_FIXTURE:-}" ] || { echo "run inside scripts/gnome-fixture.sh" >&2; exit 2; }

gnome-extensions disable "$uuid"
for _ in $(seq 50); do
    gdbus call --session -d com.chronvel.ShellFocus -o /com/chronvel/ShellFocus \
        -m com.chronvel.ShellFocus.GetFocus >/dev/null 2>&1 || break
    sleep 0.1
done

page="$CHRONVEL_GNOME_FIXTURE/page.txt"
{
    echo "\$ gnome-extensions disable $uuid"
    # gnome-extensions info asks a helper program that the private bus does
    # not start; the Shell answers the same question itself.
    echo "The Shell's state of the extension (1 enabled, 2 disabled):"
    gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
        -m org.gnome.Shell.Extensions.GetExtensionInfo "$uuid" | grep -o "'state': <[0-9.]*>"
    echo
    echo "What Chronvel tells the user (Workspace::limitation(); the panel and menu do not show it yet):"
    LC_ALL=C.UTF-8 "$demo" limitation
    echo
    LC_ALL=zh_CN.UTF-8 "$demo" limitation
} >"$page"
cat "$page"

foot_pid=""
trap '[ -n "$foot_pid" ] && kill "$foot_pid" 2>/dev/null; wait' EXIT
foot -T "Chronvel: GNOME Shell extension" -W 125x20 -f "monospace:size=11" \
    sh -c "cat '$page'; sleep 120" >/dev/null 2>&1 &
foot_pid=$!
sleep 3
"$demo" capture "$out"
echo "saved $out"
