#!/usr/bin/env bash
# chronvel-dashboard at 3 million stored sessions: first page after start, any
# page after, top-up by id, RSS, idle CPU and wake-ups, and 2,000 requests
# from 8 concurrent clients on loopback. Medians from one run.
#   bench/dashboard-measure.sh [build-dir] [rows]
set -euo pipefail
build=${1:-build}
rows=${2:-3000000}
db=${CHRONVEL_BENCH_DB:-/tmp/chronvel-dashboard-bench-$rows.db}
exe=$build/src/dashboard/chronvel-dashboard
bench=$build/bench/dashboard_bench
port=$((20000 + RANDOM % 20000))

"$bench" history "$db" "$rows" # reused when it already holds that many rows
"$bench" topup "$db"

start=$(date +%s.%N)
"$exe" --port "$port" --database "$db" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
until curl -s -o /dev/null "http://127.0.0.1:$port/dashboard/style.css"; do sleep 0.01; done
first=$(curl -s -o /dev/null -w "%{time_total}" "http://127.0.0.1:$port/dashboard")
echo "first_page_from_start_s $(awk -v a="$(date +%s.%N)" -v b="$start" "BEGIN {printf \"%.3f\", a - b}") (request alone ${first}s)"

# A long range right after start waits for the count of the whole history,
# which starts on its own thread at start: measured on a second copy.
port2=$((port + 1))
start2=$(date +%s.%N)
"$exe" --port "$port2" --database "$db" 2>/dev/null &
pid2=$!
until curl -s -o /dev/null "http://127.0.0.1:$port2/dashboard/style.css"; do sleep 0.01; done
curl -s -o /dev/null "http://127.0.0.1:$port2/dashboard?range=year"
echo "first_year_page_from_start_s $(awk -v a="$(date +%s.%N)" -v b="$start2" "BEGIN {printf \"%.3f\", a - b}")"
kill $pid2

for view in "" "?range=week" "?range=month" "?range=year"; do
    times=()
    for _ in $(seq 11); do
        times+=("$(curl -s -o /dev/null -w "%{time_total}" "http://127.0.0.1:$port/dashboard$view")")
    done
    printf 'page%-14s median_ms %s\n' "${view:-?range=day}" \
        "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 6p | awk '{printf "%.2f", $1 * 1000}')"
done
echo "rss_kb $(awk '/VmRSS/ {print $2}' "/proc/$pid/status")"

switches() { cat /proc/$pid/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}'; }
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
s0=$(switches); c0=$(cpu); sleep 10; s1=$(switches); c1=$(cpu)
echo "idle_10s wakeups $((s1 - s0)) cpu_ticks $((c1 - c0))"

"$bench" load "$port" 8 2000
echo "rss_after_load_kb $(awk '/VmRSS/ {print $2}' "/proc/$pid/status")"
