#!/usr/bin/env bash
# Limits told for real: the built program, a real xterm under openbox, and
# Debian's notification server dunst on the private session bus. xterm's
# desktop entry files it under System; a 10 s limit on System must give the
# 80 % and the 100 % notice once each, read back from dunst's history. Then
# Chronvel.conf is replaced while the program runs: a goal already reached
# must be told within a second, without a restart. Last, a limit on xterm by
# its id, already passed, with the program started again in Chinese. xterm
# stays open throughout.
#   limits-notify.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) and the private buses (the D-Bus fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs the private buses of scripts/dbus-fixture.sh"; exit 1; }
command -v dunst >/dev/null && command -v dunstctl >/dev/null ||
    { echo "dunst is not installed (scripts/setup.sh installs it)"; exit 1; }

HOME_DIR=$(mktemp -d)
CONF=$HOME_DIR/config/Chronvel/Chronvel.conf
mkdir -p "$(dirname "$CONF")" "$HOME_DIR/dunst"
printf '[limits]\nSystem = 10s\n' >"$CONF"

# The notices Chronvel sent, as "summary|body" lines, shown ones included
# (closing them moves them to the history).
notices() {
    dunstctl close-all
    sleep 0.2
    dunstctl history | python3 -c '
import json, sys
for n in json.load(sys.stdin)["data"][0]:
    if n["appname"]["data"] == "Chronvel":
        print(n["summary"]["data"] + "|" + n["body"]["data"])'
}
count() { notices | grep -c -- "$1"; }

# dunst with its built-in settings: an empty configuration directory of its own.
XDG_CONFIG_HOME=$HOME_DIR/dunst dunst >"$HOME_DIR/dunst.log" 2>&1 &
track_pid $!
for _ in $(seq 100); do dunstctl is-paused >/dev/null 2>&1 && break; sleep 0.05; done
dunstctl is-paused >/dev/null 2>&1 || fail "dunst did not take the notification service"

x11_start_client xterm -title limits-e2e
XTERM_PID=$(xdotool getwindowpid "$X11_WINDOW")
x11_activate "$X11_WINDOW"
XDG_DATA_HOME=$HOME_DIR XDG_CONFIG_HOME=$HOME_DIR/config LC_ALL=C.UTF-8 "$bin" \
    >"$HOME_DIR/out.log" 2>&1 &
CHRONVEL_PID=$!
track_pid "$CHRONVEL_PID"

# 8 s of xterm is 80 %, 10 s is 100 %; a few seconds more show that neither
# is told again. A loaded machine may be slow to start the program.
reached_pattern='^System: daily limit reached|The daily limit of 10s is used up\.$'
for _ in $(seq 60); do
    grep -q "$reached_pattern" <<<"$(notices)" && break
    sleep 0.5
done
sleep 2
got=$(notices)
near=$(grep -c '^System: [0-9]s left today|80% of the daily limit of 10s is used\.$' <<<"$got")
reached=$(grep -c "$reached_pattern" <<<"$got")
if [ "$near" -eq 1 ] && [ "$reached" -eq 1 ] && [ "$(grep -c . <<<"$got")" -eq 2 ]; then
    pass "System limit of 10s: the 80 % and the 100 % notice once each [$(tr '\n' ';' <<<"$got")]"
else
    fail "System limit of 10s: expected one 80 % and one 100 % notice, dunst has [$got]"
fi
sleep 3
if [ "$(notices | grep -c .)" -eq 2 ]; then
    pass "no notice repeated in the next 3 s"
else
    fail "notices after 3 s more: [$(notices)]"
fi

# The settings page and editors replace the file: a new file renamed over it.
printf '[goals]\n; already reached\nsystem = 5s\n' >"$CONF.new"
t0=$(now)
mv "$CONF.new" "$CONF"
told=""
for _ in $(seq 60); do
    if [ "$(dunstctl count displayed)" -ge 1 ]; then told=$(now); break; fi
    sleep 0.025
done
if [ -n "$told" ] && near "$told" "$t0" 1.0; then
    pass "a replaced Chronvel.conf applied without a restart: the goal told $(awk -v a="$told" -v b="$t0" 'BEGIN { printf "%.2f", a - b }') s after the change"
else
    fail "no goal notice within a second of replacing Chronvel.conf (told at ${told:-never}, changed at $t0)"
fi
if [ "$(count '^System: today.s goal reached|[1-9][0-9]s today; the daily goal is 5s\.$')" -eq 1 ]; then
    pass "the goal notice names System and today's time"
else
    fail "goal notice: [$(notices)]"
fi

if kill -0 "$XTERM_PID" 2>/dev/null && kill -0 "$CHRONVEL_PID" 2>/dev/null; then
    pass "xterm and Chronvel still run: a limit closes nothing"
else
    fail "xterm or Chronvel is gone"
fi
kill -TERM "$CHRONVEL_PID"
wait "$CHRONVEL_PID"
grep -i "warn\|not shown" "$HOME_DIR/out.log" && fail "the program warned: $(cat "$HOME_DIR/out.log")"

# A limit on the application itself, by the id the tracker stored, set below
# today's use, with the program started again in Chinese: only the 100 %
# notice, in Chinese, naming the application.
id=$(sqlite3 "$HOME_DIR/Chronvel/data.db" "SELECT bundleID FROM app_sessions ORDER BY duration DESC LIMIT 1")
printf '[limits]\n%s = 3s\n' "$id" >"$CONF"
before=$(notices | grep -c .)
x11_activate "$X11_WINDOW"
XDG_DATA_HOME=$HOME_DIR XDG_CONFIG_HOME=$HOME_DIR/config LC_ALL=zh_CN.UTF-8 "$bin" \
    >"$HOME_DIR/out-zh.log" 2>&1 &
CHRONVEL_PID=$!
track_pid "$CHRONVEL_PID"
zh_pattern='^XTerm：已达到每日限额|每日限额 3s 已用完。$'
for _ in $(seq 60); do
    grep -q "$zh_pattern" <<<"$(notices)" && break
    sleep 0.5
done
sleep 2
got=$(notices)
zh=$(grep "$zh_pattern" <<<"$got")
if [ "$(grep -c . <<<"$got")" -eq $((before + 1)) ] && [ "$(grep -c . <<<"$zh")" -eq 1 ]; then
    pass "a limit of 3s on $id, already passed, in Chinese: one notice [$zh]"
else
    fail "limit on $id in Chinese: expected one more notice, the 100 % one, dunst has [$got]"
fi
kill -TERM "$CHRONVEL_PID"
wait "$CHRONVEL_PID"
finish
