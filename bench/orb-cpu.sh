#!/usr/bin/env bash
# What the floating orb costs. On its own Xvfb display with openbox (and,
# with --compositor, xcompmgr), three orb hosts run side by side in each
# round: one tracking (the ring pulses), one tracking with the ring left out
# (--static: the clock still repaints every second) and one paused. Each
# host's CPU time over the round is read from /proc and given in % of one
# core; the medians over the rounds and their ratios close the report.
# --memory M then runs a tracking host for M minutes and samples its resident
# memory once a minute.
#   bench/orb-cpu.sh [--compositor] [--rounds N] [--seconds S] [--memory M]
#                    [--display :N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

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

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1
if ((compositor)); then xcompmgr >/dev/null 2>&1 & pids+=($!); sleep 1; fi

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }
median() { sort -g | awk '{a[NR]=$1} END { print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2 }'; }

echo "display $display, compositor $compositor, $rounds rounds of ${seconds}s"
tracking=() static=() paused=()
for r in $(seq "$rounds"); do
    "$host" >/dev/null 2>&1 & a=$!
    "$host" --paused >/dev/null 2>&1 & b=$!
    "$host" --static >/dev/null 2>&1 & c=$!
    pids+=($a $b $c)
    sleep 3 # start-up is not what is measured
    a0=$(ticks $a) b0=$(ticks $b) c0=$(ticks $c) t0=$(date +%s.%N)
    sleep "$seconds"
    a1=$(ticks $a) b1=$(ticks $b) c1=$(ticks $c) t1=$(date +%s.%N)
    kill $a $b $c; wait $a $b $c 2>/dev/null || true
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    tracking+=("$(percent $((a1 - a0)) "$wall")")
    paused+=("$(percent $((b1 - b0)) "$wall")")
    static+=("$(percent $((c1 - c0)) "$wall")")
    echo "round $r: tracking ${tracking[-1]} %, without ring ${static[-1]} %, paused ${paused[-1]} %"
done
mt=$(printf '%s\n' "${tracking[@]}" | median)
ms=$(printf '%s\n' "${static[@]}" | median)
mp=$(printf '%s\n' "${paused[@]}" | median)
echo "median tracking:         $mt % of one core"
echo "median without the ring: $ms % of one core"
echo "median paused:           $mp % of one core"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a (no measurable time)" }'; }
echo "ratio tracking / without the ring: $(ratio "$mt" "$ms")"
echo "ratio tracking / paused: $(ratio "$mt" "$mp")"

if ((memory > 0)); then
    "$host" >/dev/null 2>&1 & a=$!
    pids+=($a)
    sleep 5
    for m in $(seq 0 "$memory"); do
        echo "minute $m: VmRSS $(awk '/VmRSS/ {print $2, $3}' /proc/$a/status)"
        ((m < memory)) && sleep 60
    done
    kill $a
fi
