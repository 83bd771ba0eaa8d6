#!/usr/bin/env bash
# The orb and its detail panel under one compositor set-up, the whole program
# on a real X server, for the pictures in docs/orb.md:
#   scripts/x11-fixture.sh -- tools/compositor-shot.sh <chronvel> <set-up> <out.png>
# set-up: none, xcompmgr, xcompmgr-c (its client-side shadows) or
# picom-shadow (picom --shadow). The root is mid grey; xterm is tracked; a click on the orb
# opens the panel, then the pointer leaves. The picture is cropped to the orb
# and the panel with a margin.
set -uo pipefail
bin=$(realpath "$1")
setup=$2
out=$3
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/shell-lib.sh"
work=$(mktemp -d)

# The grey that xcompmgr and picom paint a root without a pixmap: the same
# background in all four pictures.
xsetroot -solid '#808080'
case $setup in
none) ;;
xcompmgr) xcompmgr >/dev/null 2>&1 & track_pid $! ;;
xcompmgr-c) xcompmgr -c >/dev/null 2>&1 & track_pid $! ;;
picom-shadow) picom --shadow --backend xrender >/dev/null 2>&1 & track_pid $! ;;
*) die "unknown set-up $setup" ;;
esac
sleep 1
x11_start_client xterm -geometry 70x20+60+60 -title compositor-demo
x11_activate "$X11_WINDOW"
XDG_DATA_HOME=$work XDG_CONFIG_HOME=$work LC_ALL=C.UTF-8 "$bin" >"$work/log" 2>&1 &
pid=$!
track_pid "$pid"
orb=""
for _ in $(seq 100); do
    orb=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$orb" ] && break
    sleep 0.1
done
[ -n "$orb" ] || die "no orb window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$orb")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
xdotool mousemove --sync 700 700
sleep 2

box=$(for w in $(xdotool search --onlyvisible --pid "$pid"); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
done | awk 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
    { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
    END { l -= 16; t -= 16; if (l < 0) l = 0; if (t < 0) t = 0; if (r > 1264) r = 1264; printf "%dx%d+%d+%d", r - l + 16, b - t + 16, l, t }')
import -window root -crop "$box" +repage "$out"
echo "compositor-shot: $setup $out ($box)"
