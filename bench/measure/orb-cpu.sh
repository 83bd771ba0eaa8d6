#!/usr/bin/env bash
# What the floating orb costs. On its own Xvfb display with openbox (and,
# with --compositor, xcompmgr), one orb host runs at a time, so that the X
# server's and the compositor's CPU time over the same span belong to it:
# tracking (the ring pulses), tracking with the ring left out (--static: the
# clock still repaints every second) and paused. Without a compositor no ring
# is drawn at all (the window is cut to the ball), so "tracking" and "without
# the ring" are the same configuration there and only one is run. CPU time is
# read from /proc and given in % of one core, for the host, the X server, the
# compositor and their sum; the medians over the rounds and their ratios close
# the report.
# --memory M then runs a tracking host for M minutes and samples its resident
# memory once a minute.
#   bench/measure/orb-cpu.sh [--compositor] [--rounds N] [--seconds S] [--memory M]
#                    [--display :N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."

compositor=0 rounds=3 seconds=60 memory=0 display="" build=build
while (($#)); do
    case $1 in
    --compositor) compositor=1 ;;
    --rounds) rounds=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --memory) memory=$2; shift ;;
    --display) display=$2; shift ;;
    --build) build=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
host=$build/bench/orb-host
[ -x "$host" ] || { echo "build $host first" >&2; exit 1; }
if [ -z "$display" ]; then
    for n in $(seq 50 99); do
        [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
    done
fi

source scripts/shell-lib.sh
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xserver=$!; track_pid $xserver
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & track_pid $!
sleep 1
compositor_pid=""
if ((compositor)); then xcompmgr >/dev/null 2>&1 & compositor_pid=$!; track_pid $!; sleep 1; fi

ticks() { [ -n "$1" ] && awk '{print $14 + $15}' "/proc/$1/stat" || echo 0; }
hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }
median() { sort -g | awk '{a[NR]=$1} END { print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2 }'; }

configs=(tracking paused)
((compositor)) && configs=(tracking static paused)
declare -A host_pc server_pc comp_pc total_pc
echo "display $display, compositor $compositor, $rounds rounds of ${seconds}s per configuration"
for r in $(seq "$rounds"); do
    for config in "${configs[@]}"; do
        case $config in tracking) args=() ;; static) args=(--static) ;; paused) args=(--paused) ;; esac
        "$host" "${args[@]}" >/dev/null 2>&1 & h=$!
        track_pid $h
        sleep 3 # start-up is not what is measured
        h0=$(ticks $h) x0=$(ticks $xserver) c0=$(ticks "$compositor_pid") t0=$(date +%s.%N)
        sleep "$seconds"
        h1=$(ticks $h) x1=$(ticks $xserver) c1=$(ticks "$compositor_pid") t1=$(date +%s.%N)
        kill $h; wait $h 2>/dev/null || true
        wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
        hp=$(percent $((h1 - h0)) "$wall") xp=$(percent $((x1 - x0)) "$wall")
        cp=$(percent $((c1 - c0)) "$wall")
        tp=$(percent $((h1 - h0 + x1 - x0 + c1 - c0)) "$wall")
        host_pc[$config]+="$hp " server_pc[$config]+="$xp " comp_pc[$config]+="$cp "
        total_pc[$config]+="$tp "
        echo "round $r, $config: host $hp %, X server $xp %, compositor $cp %, sum $tp %"
    done
done
med() { tr ' ' '\n' <<<"$1" | grep . | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a (no measurable time)" }'; }
for config in "${configs[@]}"; do
    echo "median $config: host $(med "${host_pc[$config]}") %, X server $(med "${server_pc[$config]}") %," \
        "compositor $(med "${comp_pc[$config]}") %, sum $(med "${total_pc[$config]}") % of one core"
done
mt=$(med "${total_pc[tracking]}") mp=$(med "${total_pc[paused]}")
echo "ratio tracking / paused (sums): $(ratio "$mt" "$mp")"
if ((compositor)); then
    ms=$(med "${total_pc[static]}")
    echo "ratio tracking / without the ring (sums): $(ratio "$mt" "$ms")"
fi

if ((memory > 0)); then
    "$host" >/dev/null 2>&1 & a=$!
    track_pid $a
    sleep 5
    for m in $(seq 0 "$memory"); do
        echo "minute $m: VmRSS $(awk '/VmRSS/ {print $2, $3}' /proc/$a/status)"
        ((m < memory)) && sleep 60
    done
    kill $a
fi
