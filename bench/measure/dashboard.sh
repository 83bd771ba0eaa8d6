#!/usr/bin/env bash
# chronvel-dashboard at 3 million stored sessions: first page after start, any
# page after, top-up by id, RSS, idle CPU, wake-ups and timers, and 2,000
# requests from 8 concurrent clients on loopback. Medians from one run.
# Every page is asked as Chromium asks (its Accept-Encoding), so the time
# includes compressing the answer; bytes are what crosses the socket.
#   bench/measure/dashboard.sh [build-dir] [rows] [executable]
set -euo pipefail
build=${1:-build}
rows=${2:-3000000}
db=${CHRONVEL_BENCH_DB:-/tmp/chronvel-dashboard-bench-$rows.db}
exe=${3:-$build/src/dashboard/chronvel-dashboard}
browser=(-H "Accept-Encoding: gzip, deflate, br, zstd")
bench=$build/bench/dashboard-driver
port=$((20000 + RANDOM % 20000))
pid=""
pid2=""
trap 'kill $pid $pid2 2>/dev/null || true' EXIT

"$bench" history "$db" "$rows" # reused when it already holds that many rows
echo "rows $(sqlite3 "$db" 'SELECT count(*) FROM app_sessions')"
"$bench" topup "$db"

seconds_since() { awk -v a="$(date +%s.%N)" -v b="$1" 'BEGIN {printf "%.3f", a - b}'; }
answering() { until curl -s -o /dev/null "http://127.0.0.1:$1/dashboard/style.css"; do sleep 0.01; done; }

# A long range right after start waits for the count of the whole history,
# which starts on its own thread at start. Measured alone first, so that
# two copies never count at once.
start2=$(date +%s.%N)
"$exe" --port "$((port + 1))" --database "$db" 2>/dev/null &
pid2=$!
answering "$((port + 1))"
curl -s "${browser[@]}" -o /dev/null "http://127.0.0.1:$((port + 1))/dashboard?range=year"
echo "first_year_page_from_start_s $(seconds_since "$start2")"
kill $pid2
wait $pid2 2>/dev/null || true
pid2=""

start=$(date +%s.%N)
"$exe" --port "$port" --database "$db" 2>/dev/null &
pid=$!
answering "$port"
first=$(curl -s "${browser[@]}" -o /dev/null -w "%{time_total}" "http://127.0.0.1:$port/dashboard")
echo "first_page_from_start_s $(seconds_since "$start") (request alone ${first}s)"

# The count of the whole history runs on its own thread after start and
# takes both cores' share of a loaded machine: pages are timed once it is
# done (the first long range waits for it), so they are not timed against it.
counted=$(curl -s "${browser[@]}" -o /dev/null -w "%{time_total}" "http://127.0.0.1:$port/dashboard?range=year")
echo "first_count_done_after_first_page_s $counted"

# Every kind of page, each asked 11 times; the first answer of each is
# counted too. Request to last byte, as curl sees it. App59 is the rarest
# application of the history, App0 the commonest.
# The day page is the history's newest day, a full one (today is empty
# when the file was made before midnight).
today=$(sqlite3 "$db" "SELECT date(max(startTime), 'localtime') FROM app_sessions")
for view in "/dashboard?range=day&date=$today" "/dashboard?range=week" "/dashboard?range=month" \
    "/dashboard?range=year" "/dashboard/app/org.example.App3?range=month" \
    "/dashboard/app/org.example.App0?range=year" "/dashboard/app/org.example.App59?range=year" \
    "/api/v1/summary?range=year" \
    "/api/v1/sessions?range=day&date=$today" "/dashboard/export.csv?range=week"; do
    times=()
    for _ in $(seq 11); do
        times+=("$(curl -s "${browser[@]}" -o /dev/null -w "%{time_total}" "http://127.0.0.1:$port$view")")
    done
    bytes=$(curl -s "${browser[@]}" -D "/tmp/chronvel-dashboard-head.$$" -o /dev/null -w "%{size_download}" "http://127.0.0.1:$port$view")
    encoding=$(awk -F': ' 'tolower($1) == "content-encoding" {print $2}' "/tmp/chronvel-dashboard-head.$$" | tr -d '\r')
    rm -f "/tmp/chronvel-dashboard-head.$$"
    printf '%-48s median_ms %6s max_ms %6s bytes %s %s\n' "$view" \
        "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 6p | awk '{printf "%.2f", $1 * 1000}')" \
        "$(printf '%s\n' "${times[@]}" | sort -n | tail -1 | awk '{printf "%.2f", $1 * 1000}')" \
        "$bytes" "${encoding:-identity}"
done
echo "rss_kb $(awk '/VmRSS/ {print $2}' "/proc/$pid/status")"

# A session stored now shows on the next page: the server tops up by id.
now=$(date -u +"%Y-%m-%d %H:%M:%S.000")
sqlite3 "$db" "INSERT INTO app_sessions (bundleID, appName, startTime, endTime, duration)
               VALUES ('bench.fresh', 'Fresh', '$now', '$now', 7.0)"
fresh=$(curl -s --compressed -o "/tmp/chronvel-dashboard-fresh.$$" -w "%{time_total}" "http://127.0.0.1:$port/dashboard?range=week")
shown=$(grep -c "bench.fresh" "/tmp/chronvel-dashboard-fresh.$$" || true)
rm -f "/tmp/chronvel-dashboard-fresh.$$"
sqlite3 "$db" "DELETE FROM app_sessions WHERE bundleID = 'bench.fresh'"
echo "week_page_after_insert_ms $(awk -v t="$fresh" 'BEGIN {printf "%.2f", t * 1000}') shows_new_session $([ "$shown" -gt 0 ] && echo yes || echo no)"

# Idle: no thread wakes, no CPU, no timer of any kind.
switches() { cat /proc/$pid/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}'; }
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 1
s0=$(switches); c0=$(cpu); sleep 10; s1=$(switches); c1=$(cpu)
timerfds=$(find "/proc/$pid/fd" -lname 'anon_inode:*timerfd*' | wc -l)
posix_timers=$(grep -c '^ID:' "/proc/$pid/timers" 2>/dev/null || true)
echo "idle_10s wakeups $((s1 - s0)) cpu_ticks $((c1 - c0)) threads $(ls /proc/$pid/task | wc -l) timerfds $timerfds posix_timers ${posix_timers:-0}"

"$bench" load "$port" 8 2000
echo "rss_after_load_kb $(awk '/VmRSS/ {print $2}' "/proc/$pid/status")"
