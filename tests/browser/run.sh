#!/usr/bin/env bash
# Debian's chromium, headless through playwright-core, against the real
# chronvel-dashboard on spare ports (one English, one Chinese), reading a file
# the real store wrote. Browser and dashboard run as an unprivileged user
# (nobody through setpriv when started as root), so the dashboard's own-user
# check admits the browser and nothing runs with root's rights.
#   tests/browser/run.sh path/to/chronvel-dashboard path/to/browser_history [screenshot-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "$1")
history=$(realpath "$2")
shots=${3:+$(realpath "$3")}

if [ ! -d "$here/node_modules/playwright-core" ]; then
    echo "playwright-core is not installed: run scripts/setup.sh --tests (npm ci in tests/browser)" >&2
    exit 1
fi
[ -x /usr/bin/chromium ] || { echo "/usr/bin/chromium is missing: run scripts/setup.sh --tests" >&2; exit 1; }

# Memory-backed when there is such a place: the store commits every session.
work=$(mktemp -d -p "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/home" "$work/shots" "$work/profile"

# A zone with an offset that is not a whole day away from UTC, so local days
# and UTC days differ; the browser, sqlite3 and the dashboard all use it.
export TZ=Asia/Shanghai
db=$work/data.db
"$history" "$db"

as_user=()
driver=$here
if [ "$(id -u)" = 0 ]; then
    # nobody may not be able to enter the checkout or the build tree (a
    # checkout under /root, or in a 0700 folder): what runs as nobody is
    # copied into the work folder, which it owns.
    mkdir "$work/bin" "$work/driver"
    cp "$exe" "$work/bin/"
    exe=$work/bin/$(basename "$exe")
    cp -r "$here/dashboard.test.mjs" "$here/package.json" "$here/node_modules" "$work/driver/"
    driver=$work/driver
    chmod -R a+rX "$work"
    chown -R nobody:nogroup "$work"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
fi

start_dashboard() { # start_dashboard <port> <language>
    "${as_user[@]}" env HOME="$work/home" TZ="$TZ" LANGUAGE= LC_ALL= LC_MESSAGES= LANG="$2" \
        "$exe" --port "$1" --database "$db" >>"$work/dashboard.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$1/dashboard/style.css" && return 0
        sleep 0.05
    done
    echo "the dashboard on port $1 did not answer" >&2
    echo "--- dashboard log" >&2
    cat "$work/dashboard.log" >&2
    return 1
}
port_en=$((20000 + RANDOM % 20000))
port_zh=$((port_en + 1))
start_dashboard "$port_en" en_US.UTF-8
start_dashboard "$port_zh" zh_CN.UTF-8

status=0
"${as_user[@]}" env HOME="$work/home" TZ="$TZ" \
    DASHBOARD_EN="http://127.0.0.1:$port_en" DASHBOARD_ZH="http://127.0.0.1:$port_zh" \
    DASHBOARD_DB="$db" PROFILE_DIR="$work/profile" SHOT_DIR="$work/shots" \
    node "$driver/dashboard.test.mjs" || status=$?
if [ -n "$shots" ]; then
    mkdir -p "$shots"
    cp "$work"/shots/*.png "$shots/"
    echo "screenshots in $shots"
fi
[ "$status" = 0 ] || { echo "--- dashboard log"; cat "$work/dashboard.log"; }
exit "$status"
