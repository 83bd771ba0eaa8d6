#!/usr/bin/env bash
# chronvel-dashboard's pages timed by Chromium's own Navigation Timing on the
# history generator's file (the one bench/measure/dashboard.sh makes): each
# page 11 times after the first count of the history is done.
#   bench/measure/dashboard-browser.sh [build-dir] [rows] [executable]
# Needs tests/browser's node_modules (npm ci there) and /usr/bin/chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
rows=${2:-3000000}
db=${CHRONVEL_BENCH_DB:-/tmp/chronvel-dashboard-bench-$rows.db}
exe=${3:-$build/src/dashboard/chronvel-dashboard}
port=$((20000 + RANDOM % 20000))
pid=""
trap 'kill $pid 2>/dev/null || true' EXIT

"$build/bench/dashboard-driver" history "$db" "$rows"
"$exe" --port "$port" --database "$db" 2>/dev/null &
pid=$!
until curl -s -o /dev/null "http://127.0.0.1:$port/dashboard/style.css"; do sleep 0.01; done
# The first long range waits for the count of the whole history.
curl -s -o /dev/null "http://127.0.0.1:$port/dashboard?range=year"
today=$(date +%F)
node "$here/tests/browser/timing.mjs" "http://127.0.0.1:$port" 11 \
    "/dashboard" "/dashboard?range=week" "/dashboard?range=month" "/dashboard?range=year" \
    "/dashboard/app/org.example.App3?range=month" "/dashboard/app/org.example.App0?range=year" \
    "/dashboard/app/org.example.App59?range=year" "/api/v1/summary?range=year" \
    "/api/v1/sessions?range=day&date=$today"
