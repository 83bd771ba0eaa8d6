#!/usr/bin/env bash
# Names follow the language of the moment, not the one they were stored in.
# Two applications with desktop entries of our own (English Name= and
# Name[zh_CN]=) in a private XDG_DATA_DIRS, xterm and xcalc under openbox,
# and one data file used by three runs of the program: in English, in Chinese
# (LANG), and in English again chosen by LANGUAGE over a Chinese LANG. Each
# run's tray menu is read as a tray host reads it (tray-host.py: a
# StatusNotifier watcher on the private session bus, the menu's dbusmenu
# layout): every row names its application in that run's language, whatever
# language its rows were stored in, and the rows already stored are left
# exactly as they were. A daily limit of 1s on xterm, already passed, is told
# by Debian's notification server dunst in each run's language, the name
# included.
#   shown-names.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture) and the private buses (the D-Bus fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"
host="$here/tray-host.py"

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs the private buses of scripts/dbus-fixture.sh"; exit 1; }
command -v dunst >/dev/null && command -v dunstctl >/dev/null ||
    { echo "dunst is not installed (scripts/setup.sh installs it)"; exit 1; }

fresh_home
apps=$HOME_DIR/share/applications
mkdir -p "$apps"
printf '[Desktop Entry]\nType=Application\nName=Terminal Emulator\nName[zh_CN]=终端模拟器\nExec=xterm\nStartupWMClass=XTerm\n' \
    >"$apps/xterm.desktop"
printf '[Desktop Entry]\nType=Application\nName=Pocket Calculator\nName[zh_CN]=计算器\nExec=xcalc\n' \
    >"$apps/xcalc.desktop"
mkdir -p "$HOME_DIR/config/Chronvel" "$HOME_DIR/dunst"
printf '[limits]\nxterm = 1s\n' >"$HOME_DIR/config/Chronvel/Chronvel.conf"
db=$HOME_DIR/Chronvel/data.db
rows() { sqlite3 -separator '|' "$db" "SELECT id, bundleID, appName, startTime, endTime, duration FROM app_sessions ORDER BY id"; }

items=$HOME_DIR/items
: >"$items"
"$host" watch "$items" >"$HOME_DIR/host.log" 2>&1 &
track_pid $!
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true && break
    sleep 0.05
done

# The notices' summaries, shown ones included (closing moves them to the history).
XDG_CONFIG_HOME=$HOME_DIR/dunst dunst >"$HOME_DIR/dunst.log" 2>&1 &
track_pid $!
for _ in $(seq 100); do dunstctl is-paused >/dev/null 2>&1 && break; sleep 0.05; done
summaries() {
    dunstctl close-all
    sleep 0.2
    dunstctl history | /usr/bin/python3 -c '
import json, sys
for n in json.load(sys.stdin)["data"][0]:
    if n["appname"]["data"] == "Chronvel":
        print(n["summary"]["data"])'
}
# One more notice with this summary than before the run.
check_notice() { # label summary
    local got="" before
    before=$(grep -cxF "$2" <<<"$NOTICES_BEFORE")
    for _ in $(seq 40); do
        got=$(summaries)
        [ "$(grep -cxF "$2" <<<"$got")" -gt "$before" ] && break
        sleep 0.25
    done
    if [ "$(grep -cxF "$2" <<<"$got")" -gt "$before" ]; then
        pass "$1: the limit is told as [$2]"
    else
        fail "$1: no notice [$2]; dunst has [$(tr '\n' ';' <<<"$got")]"
    fi
}

x11_start_client xterm -title names-e2e; XTERM_WIN=$X11_WINDOW
x11_start_client xcalc; XCALC_WIN=$X11_WINDOW

# The menu's labels once both application rows are there (the menu is read
# afresh on each try, as a host does on each click); empty when they never come.
menu_of_run() {
    local service="" got=""
    for _ in $(seq 100); do
        service=$(tail -n 1 "$items")
        [ -n "$service" ] && break
        sleep 0.1
    done
    [ -n "$service" ] || return 1
    for _ in $(seq 60); do
        got=$("$host" labels "$service" 2>/dev/null)
        # Rows start with two spaces; the header and the items do not.
        [ "$(grep -c '^  [^ ]' <<<"$got")" -ge 2 ] && break
        sleep 0.25
    done
    echo "$got"
}

# One run: the environment words given, the window in front at its start,
# and what it does before the menu is read.
run() { # label frontmost-window-before seconds-in-xterm seconds-in-xcalc env...
    local label=$1 first=$2 in_xterm=$3 in_xcalc=$4
    shift 4
    : >"$items"
    NOTICES_BEFORE=$(summaries)
    x11_activate "$first"
    start_chronvel XDG_DATA_DIRS="$HOME_DIR/share" XDG_CONFIG_HOME="$HOME_DIR/config" LC_ALL= LC_MESSAGES= LC_CTYPE=C.UTF-8 "$@" ||
        { fail "$label: the program did not start"; return 1; }
    [ "$in_xterm" != 0 ] && { x11_activate "$XTERM_WIN"; sleep "$in_xterm"; }
    [ "$in_xcalc" != 0 ] && { x11_activate "$XCALC_WIN"; sleep "$in_xcalc"; }
    MENU=$(menu_of_run)
}

stop() {
    kill -TERM "$CHRONVEL_PID"
    wait "$CHRONVEL_PID"
}

# Checks that each wanted name is in a row of the menu and none of the
# unwanted ones is.
check_menu() { # label "wanted|wanted" "unwanted|unwanted"
    local label=$1 wanted=$2 unwanted=$3 ok=1 name
    IFS='|' read -ra want <<<"$wanted"
    IFS='|' read -ra avoid <<<"$unwanted"
    for name in "${want[@]}"; do
        grep -q "^ *$name  *[0-9]" <<<"$MENU" || ok=0
    done
    for name in "${avoid[@]}"; do
        grep -qF "$name" <<<"$MENU" && ok=0
    done
    if [ "$ok" = 1 ]; then
        pass "$label: the menu names [$wanted] [$(grep '^  [^ ]' <<<"$MENU" | sed 's/^ *//' | tr '\n' ';')]"
    else
        fail "$label: wanted [$wanted] and none of [$unwanted]; the menu shows [$(tr '\n' ';' <<<"$MENU")]"
        cat "$HOME_DIR/out.log"
    fi
}

# 1. English: both applications stored under their English names.
run "English" "$XCALC_WIN" 2 2 LANG=en_US.UTF-8 LANGUAGE=
check_menu "English run" "Terminal Emulator|Pocket Calculator" "终端模拟器|计算器"
stop
english_rows=$(rows)
if grep -q '|xterm|Terminal Emulator|' <<<"$english_rows" && grep -q '|xcalc|Pocket Calculator|' <<<"$english_rows"; then
    pass "the English run stored the English names"
else
    fail "the English run stored [$english_rows]"
fi

# 2. Chinese, with only xcalc in front: xterm's rows are all English.
run "Chinese" "$XCALC_WIN" 0 2 LANG=zh_CN.UTF-8 LANGUAGE=
check_menu "Chinese run" "终端模拟器|计算器" "Terminal Emulator|Pocket Calculator"
check_notice "Chinese run" "终端模拟器：已达到每日限额"
stop
chinese_rows=$(rows)
if [ "$(head -n "$(grep -c . <<<"$english_rows")" <<<"$chinese_rows")" = "$english_rows" ] &&
    grep -q '|xcalc|计算器|' <<<"$chinese_rows"; then
    pass "the Chinese run left the English rows as they were and stored its own under 计算器"
else
    fail "rows before the Chinese run [$english_rows], after it [$chinese_rows]"
fi

# 3. English again, chosen by LANGUAGE over a Chinese LANG: xcalc has rows
# in both languages, xterm is in front.
run "LANGUAGE=en_US" "$XTERM_WIN" 2 0 LANG=zh_CN.UTF-8 LANGUAGE=en_US:zh_CN
check_menu "English run by LANGUAGE" "Terminal Emulator|Pocket Calculator" "终端模拟器|计算器"
check_notice "English run by LANGUAGE" "Terminal Emulator: daily limit reached"
stop
last_rows=$(rows)
if [ "$(head -n "$(grep -c . <<<"$chinese_rows")" <<<"$last_rows")" = "$chinese_rows" ]; then
    pass "the stored rows are untouched: $(grep -c . <<<"$last_rows") rows, the first $(grep -c . <<<"$chinese_rows") as before"
else
    fail "rows before the last run [$chinese_rows], after it [$last_rows]"
fi
finish
