#!/usr/bin/env bash
# Measures the wlroots focus source against a plain wayland-client program on the
# same headless sway: delay from the compositor's activation message to the
# applicationActivated signal (each switch paired with the baseline's arrival
# of the same message), and wake-ups while nothing changes. Run it inside the
# fixture, after building:
#   scripts/wayland-fixture.sh -- bench/measure/wayland-activation.sh [build-dir]
# SWITCHES (60) and IDLE_SECONDS (30) shorten a trial run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
switches=${SWITCHES:-60}
idle_seconds=${IDLE_SECONDS:-30}
[ -n "${SWAYSOCK:-}" ] || { echo "run inside scripts/wayland-fixture.sh" >&2; exit 2; }

source scripts/shell-lib.sh
work=$(mktemp -d)

foot sleep 600 </dev/null >/dev/null 2>&1 &
track_pid $!
weston-terminal --shell=/bin/sh </dev/null >/dev/null 2>&1 &
track_pid $!
apps=(foot org.freedesktop.weston.wayland-terminal)
for app in "${apps[@]}"; do
    for _ in $(seq 100); do
        swaymsg -t get_tree | grep -q "\"app_id\": \"$app\"" && break
        sleep 0.1
    done
done
swaymsg "[app_id=\"^${apps[0]}\$\"] focus" >/dev/null

"$build/bench/wlr-activation-baseline" >"$work/baseline.txt" &
baseline=$!
track_pid $baseline
QT_QPA_PLATFORM=offscreen "$build/bench/wlr-activation-probe" >"$work/probe.txt" 2>/dev/null &
probe=$!
track_pid $probe
sleep 1.5

wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {print s}'; }

for ((i = 1; i <= switches; i++)); do
    swaymsg "[app_id=\"^${apps[$((i % 2))]}\$\"] focus" >/dev/null
    sleep 0.25
done
sleep 0.5

idle_before="$(wakeups "$baseline") $(wakeups "$probe") $(cpu_ns "$probe")"
sleep "$idle_seconds"
idle_after="$(wakeups "$baseline") $(wakeups "$probe") $(cpu_ns "$probe")"

# The baseline also prints the window focused when it started; the focus source
# takes that one as known and announces only changes.
paste -d' ' <(tail -n +2 "$work/baseline.txt") "$work/probe.txt" >"$work/pairs.txt"
pairs=$(wc -l <"$work/pairs.txt")
mismatched=$(awk '$2 != $4' "$work/pairs.txt" | wc -l)
echo "switches: $switches, paired activations: $pairs, pairs naming different apps: $mismatched"
[ "$pairs" -eq "$switches" ] && [ "$mismatched" -eq 0 ] || echo "WARNING: not every switch was seen by both"

awk '{print ($3 - $1) / 1e6}' "$work/pairs.txt" | sort -n >"$work/delay.txt"
pct() { awk -v p="$1" '{a[NR] = $1} END {i = int((NR - 1) * p + 0.5) + 1; printf "%.3f", a[i]}' "$work/delay.txt"; }
echo
echo "| delay after the plain wayland-client listener (ms) | value |"
echo "|---|---|"
echo "| median | $(pct 0.5) |"
echo "| 10th percentile | $(pct 0.1) |"
echo "| 90th percentile | $(pct 0.9) |"
echo "| max | $(pct 1.0) |"
read -r b0 p0 c0 <<<"$idle_before"
read -r b1 p1 c1 <<<"$idle_after"
echo
echo "| ${idle_seconds} s with nothing changing | baseline | focus source |"
echo "|---|---|---|"
echo "| wake-ups (voluntary context switches, all threads) | $((b1 - b0)) | $((p1 - p0)) |"
echo "| CPU time of the focus source process (ms) | | $(((c1 - c0) / 1000000)) |"
