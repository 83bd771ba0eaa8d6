#!/usr/bin/env bash
# The orb over a fullscreen window, the whole program on a real X server
# with openbox, for the pictures in docs/orb.md:
#   scripts/x11-fixture.sh -- tools/fullscreen-shot.sh <chronvel> <out.png>
# The program starts, then a white xterm -fullscreen is activated (and so
# tracked); the picture is the screen's top-right corner, where the orb
# starts.
set -uo pipefail
bin=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/shell-lib.sh"
work=$(mktemp -d)

XDG_DATA_HOME=$work XDG_CONFIG_HOME=$work LC_ALL=C.UTF-8 "$bin" >"$work/log" 2>&1 &
track_pid $!
sleep 2
x11_start_client xterm -fullscreen -bg white
x11_activate "$X11_WINDOW"
sleep 3
import -window root -crop 320x200+960+0 +repage "$out"
echo "fullscreen-shot: $out"
