#!/usr/bin/env bash
# The orb and its detail panel in the away state, the whole program on a real
# X server with a compositor, for the pictures in docs/:
#   scripts/x11-fixture.sh -- tools/away-shot.sh <chronvel> <out.png> [locale]
# xterm is tracked; a click on the orb opens the panel; then no input comes for
# longer than the idle threshold (3 s here; the idle time is read every 5 s
# while a session is open). The picture is taken once the stored session
# shows that the program cut it (a checkpoint of a session this young stores
# about one second; the cut stores the time up to the last input), and is
# cropped to the orb and the panel.
set -uo pipefail
bin=$(realpath "$1")
out=$2
locale=${3:-C.UTF-8}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/shell-lib.sh"
work=$(mktemp -d)
dir=$work
mkdir -p "$dir/Chronvel"
printf '[tracking]\nidleSeconds=3\n' >"$dir/Chronvel/Chronvel.conf"

xcompmgr >/dev/null 2>&1 &
track_pid $!
xsetroot -solid '#5a6f86'
x11_start_client xterm -geometry 70x20+60+60 -title away-demo
x11_activate "$X11_WINDOW"
XDG_DATA_HOME=$dir XDG_CONFIG_HOME=$dir LC_ALL=$locale "$bin" >"$dir/log" 2>&1 &
pid=$!
track_pid "$pid"
sleep 4

# The program's visible windows: the orb first, the panel after the click.
geometry() { xdotool getwindowgeometry --shell "$1" | tr '\n' ' '; }
orb=$(xdotool search --onlyvisible --pid "$pid" | head -n 1)
[ -n "$orb" ] || { echo "away-shot: no orb window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$orb")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
# The pointer leaves the orb at once (its hover would enlarge it); that move
# is the last input.
xdotool mousemove --sync 1200 760
for _ in $(seq 200); do
    rows=$(sqlite3 "$dir/Chronvel/data.db" 'SELECT count(*) FROM app_sessions WHERE duration > 2' 2>/dev/null)
    [ "${rows:-0}" -ge 1 ] && break
    sleep 0.1
done
[ "${rows:-0}" -ge 1 ] || { echo "away-shot: the session was never cut" >&2; exit 1; }
sqlite3 "$dir/Chronvel/data.db" 'SELECT appName, startTime, endTime, duration FROM app_sessions'
sleep 1.5 # the repaint reaches the screen through the compositor

# Crop to the union of the program's windows, with a margin.
box=$(for w in $(xdotool search --onlyvisible --pid "$pid"); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
done | awk 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
    { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
    END { l -= 16; t -= 16; if (l < 0) l = 0; if (t < 0) t = 0; printf "%dx%d+%d+%d", r - l + 16, b - t + 16, l, t }')
import -window root -crop "$box" +repage "$out"
echo "away-shot: $out ($box)"
