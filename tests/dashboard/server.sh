#!/usr/bin/env bash
# The real chronvel-dashboard on a spare port, asked by real clients: the
# owner, another user (nobody, through setpriv), a foreign Host, a POST, and
# paths that try to reach files outside the built-in resources.
#   tests/dashboard/server.sh path/to/chronvel-dashboard
set -euo pipefail
exe=$1
work=$(mktemp -d)
pid=""
granted=""
cleanup() {
    for p in $pid $granted; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

port=$((20000 + RANDOM % 20000))
db=$work/data.db
sqlite3 "$db" 'CREATE TABLE "app_sessions" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "bundleID" TEXT NOT NULL, "appName" TEXT NOT NULL, "startTime" DATETIME NOT NULL, "endTime" DATETIME, "duration" DOUBLE NOT NULL DEFAULT 0);
CREATE INDEX "app_sessions_on_startTime" ON "app_sessions"("startTime");
CREATE INDEX "app_sessions_on_bundleID" ON "app_sessions"("bundleID");'
now=$(date -u +"%Y-%m-%d %H:%M:%S.000")
sqlite3 "$db" "INSERT INTO app_sessions (bundleID, appName, startTime, endTime, duration) VALUES ('xterm', 'XTerm', '$now', '$now', 42.5);"
sum_before=$(sha256sum "$db")

"$exe" --port "$port" --database "$db" 2>"$work/log" &
pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

fails=0
expect() { # expect <status> <description> <curl arguments...>
    local want=$1 what=$2 got
    shift 2
    got=$(curl -s -o /dev/null -w "%{http_code}" "$@" || true)
    if [ "$got" = "$want" ]; then echo "ok   $got $what"; else echo "FAIL $got (wanted $want) $what"; fails=$((fails + 1)); fi
}
base=http://127.0.0.1:$port
expect 200 "owner, day view" "$base/dashboard"
expect 200 "owner, localhost" "http://localhost:$port/dashboard?range=week"
expect 200 "owner, JSON summary" "$base/api/v1/summary?range=month"
expect 421 "foreign Host" -H "Host: rebind.example:$port" "$base/dashboard"
expect 421 "Host without port" -H "Host: 127.0.0.1" "$base/dashboard"
expect 405 "POST" -X POST --data x=1 "$base/dashboard"
expect 405 "DELETE" -X DELETE "$base/api/v1/sessions"
expect 404 "dot-dot path" --path-as-is "$base/dashboard/../../../../etc/passwd"
expect 404 "encoded dot-dot" --path-as-is "$base/dashboard/%2e%2e/%2e%2e/etc/passwd"
expect 404 "the data file by name" "$base/data.db"
expect 404 "style sheet's neighbours" "$base/dashboard/style.css/../../etc/hostname"
expect 400 "unknown range" "$base/dashboard?range=decade"
expect 414 "request line too long" "$base/dashboard?x=$(head -c 9000 /dev/zero | tr '\0' a)"
expect 400 "one header line too long" -H "X-Big: $(head -c 9000 /dev/zero | tr '\0' a)" "$base/dashboard"
# Each line within the library's bound, 40 KB of them in all.
many=()
for i in $(seq 40); do many+=(-H "X-Filler-$i: $(head -c 1000 /dev/zero | tr '\0' a)"); done
expect 400 "headers beyond 32 KiB in all" "${many[@]}" "$base/dashboard"
expect 200 "still answering after that" "$base/dashboard"
if id nobody >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    got=$(setpriv --reuid=nobody --regid=nogroup --clear-groups curl -s -o /dev/null -w "%{http_code}" "$base/dashboard" || true)
    if [ "$got" = 403 ]; then echo "ok   403 another user (nobody)"; else echo "FAIL $got (wanted 403) another user"; fails=$((fails + 1)); fi
    # A bounded flood from nobody: 500 idle connections and 60 that send half
    # a request and stall, held for 12 s at most. The owner's pages must keep
    # their pace meanwhile: nobody's connections are closed unread.
    setpriv --reuid=nobody --regid=nogroup --clear-groups timeout 15 /usr/bin/python3 -c '
import socket, sys, time
port, held = int(sys.argv[1]), []
for i in range(560):
    s = socket.socket()
    s.settimeout(2)
    try:
        s.connect(("127.0.0.1", port))
        if i < 60:
            s.send(b"GET /dashboard HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port)
    except OSError:
        pass
    held.append(s)
print("flooding", flush=True)
time.sleep(12)
' "$port" >"$work/flood" 2>&1 &
    flood=$!
    for _ in $(seq 100); do grep -q flooding "$work/flood" && break; sleep 0.1; done
    # A flood that never started would prove nothing.
    grep -q flooding "$work/flood" || { echo "FAIL the flood did not start: $(cat "$work/flood")"; fails=$((fails + 1)); }
    slowest=0
    for _ in $(seq 10); do
        t=$(curl -s -o /dev/null -m 5 -w "%{http_code} %{time_total}" "$base/dashboard" || echo "000 5")
        [ "${t%% *}" = 200 ] || slowest=99
        slowest=$(awk -v a="$slowest" -v b="${t#* }" 'BEGIN {print (b > a) ? b : a}')
    done
    kill "$flood" 2>/dev/null || true
    wait "$flood" 2>/dev/null || true
    if awk -v s="$slowest" 'BEGIN {exit !(s < 1.0)}'; then echo "ok   owner's slowest page ${slowest}s during nobody's flood"; else echo "FAIL owner's slowest page ${slowest}s during nobody's flood"; fails=$((fails + 1)); fi
else
    echo "skip another user: needs root to switch to nobody"
fi

headers=$(curl -s -D - -o /dev/null "$base/dashboard")
for h in "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'" "X-Content-Type-Options: nosniff" "Cache-Control: no-store"; do
    if grep -qiF "$h" <<<"$headers"; then echo "ok   header $h"; else echo "FAIL header $h"; fails=$((fails + 1)); fi
done
if grep -qi "Access-Control" <<<"$headers"; then echo "FAIL CORS header present"; fails=$((fails + 1)); fi
if curl -s "$base/dashboard" | grep -q "42s"; then echo "ok   the session shows"; else echo "FAIL session missing"; fails=$((fails + 1)); fi

caps=$(grep -E "^Cap(Eff|Prm)" "/proc/$pid/status" | awk '{print $2}' | sort -u)
if [ "$caps" = 0000000000000000 ]; then echo "ok   no capabilities after bind"; else echo "FAIL capabilities: $caps"; fails=$((fails + 1)); fi

# As the package installs it: an ordinary user, the binary carrying
# cap_net_bind_service. On 1012 it binds, then holds nothing; on any other
# port below 1024 it refuses, so the capability opens no other service's port.
other=""
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setcap >/dev/null &&
    [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start)" -gt 1012 ]; then
    for p in $(shuf -i 600-999 -n 40); do
        ss -Hltn "sport = :$p" | grep -q . || { other=$p; break; }
    done
fi
if [ -n "$other" ]; then
    as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
    cp "$exe" "$work/plain"
    cp "$exe" "$work/granted"
    chmod 755 "$work/plain" "$work/granted"
    setcap cap_net_bind_service=+ep "$work/granted"
    for p in "$other" 25 80 443 631; do
        if as_nobody timeout 5 "$work/granted" --port "$p" --database "$db" 2>"$work/refused"; then
            echo "FAIL the capability bound port $p"; fails=$((fails + 1))
        elif grep -q "1012" "$work/refused"; then echo "ok   the capability is for 1012 only: port $p refused"
        else echo "FAIL unclear refusal on $p: $(cat "$work/refused")"; fails=$((fails + 1)); fi
    done
    if ss -Hltn "sport = :1012" | grep -q .; then
        echo "skip the dashboard's own port: 1012 is taken on this machine"
    else
        if as_nobody "$work/plain" --port 1012 --database "$db" 2>"$work/refused"; then
            echo "FAIL port 1012 bound without the capability"; fails=$((fails + 1))
        elif grep -q "setcap cap_net_bind_service=+ep" "$work/refused"; then echo "ok   no capability: names the setcap command"
        else echo "FAIL unclear refusal: $(cat "$work/refused")"; fails=$((fails + 1)); fi
        # setpriv itself, not the function: $! must be the dashboard's pid.
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            "$work/granted" --port 1012 --database "$db" 2>"$work/granted.log" &
        granted=$!
        for _ in $(seq 50); do as_nobody curl -s -o /dev/null "http://127.0.0.1:1012/" && break; sleep 0.1; done
        got=$(as_nobody curl -s -o /dev/null -w "%{http_code}" "http://127.0.0.1:1012/dashboard" || true)
        if [ "$got" = 200 ]; then echo "ok   200 nobody on port 1012 through the file capability"; else echo "FAIL $got nobody on port 1012"; fails=$((fails + 1)); fi
        got=$(curl -s -o /dev/null -w "%{http_code}" "http://127.0.0.1:1012/dashboard" || true)
        if [ "$got" = 403 ]; then echo "ok   403 root asking nobody's dashboard"; else echo "FAIL $got root asking nobody's"; fails=$((fails + 1)); fi
        state=$(grep -E "^(Cap(Inh|Prm|Eff|Amb)|NoNewPrivs):" "/proc/$granted/status" | awk '{print $1 $2}' | tr '\n' ' ')
        if [ "$state" = "CapInh:0000000000000000 CapPrm:0000000000000000 CapEff:0000000000000000 CapAmb:0000000000000000 NoNewPrivs:1 " ]; then
            echo "ok   after bind: $state"
        else echo "FAIL after bind: $state"; fails=$((fails + 1)); fi
        kill "$granted"
        wait "$granted" 2>/dev/null || true
        granted=""
    fi
else
    echo "skip the file capability: needs root, setcap and a free port below 1000"
fi
[ "$(sha256sum "$db")" = "$sum_before" ] && echo "ok   data file unchanged" || { echo "FAIL data file changed"; fails=$((fails + 1)); }

# A second copy on the same port explains itself and exits non-zero.
if "$exe" --port "$port" --database "$db" 2>"$work/second"; then
    echo "FAIL second copy started"; fails=$((fails + 1))
elif grep -q "already in use" "$work/second"; then echo "ok   taken port: $(head -1 "$work/second")"
else echo "FAIL unclear bind error: $(cat "$work/second")"; fails=$((fails + 1)); fi
exit $((fails > 0))
