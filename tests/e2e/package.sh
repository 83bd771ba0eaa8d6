#!/usr/bin/env bash
# The Debian package: builds it, checks what it holds, validates both desktop
# entries, installs it, runs `chronvel` from PATH on the current display until
# it has tracked a switch, then removes it and checks nothing is left.
#   package.sh <build directory>
# Needs root (or sudo) for dpkg, and DISPLAY (the X11 fixture).
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then sudo="sudo -n"; else
        echo "package test skipped: needs root or password-less sudo"; exit 0
    fi
fi

check() { # description, command...
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

rm -f "$build"/chronvel_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || { echo "FAIL: cpack"; exit 1; }
deb=$(ls "$build"/chronvel_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
    ./usr/bin/chronvel
    ./usr/bin/chronvel-dashboard
    ./etc/xdg/autostart/com.chronvel.Dashboard.desktop
    ./usr/share/applications/com.chronvel.Chronvel.desktop
    ./usr/share/icons/hicolor/scalable/apps/com.chronvel.Chronvel.svg
    ./etc/xdg/autostart/com.chronvel.Chronvel.desktop
    ./usr/share/gnome-shell/extensions/chronvel-focus@chronvel.com/extension.js
    ./usr/share/gnome-shell/extensions/chronvel-focus@chronvel.com/metadata.json
    ./usr/share/gnome-shell/extensions/chronvel-focus-module@chronvel.com/extension.js
    ./usr/share/gnome-shell/extensions/chronvel-focus-module@chronvel.com/metadata.json
)
for f in "${expected[@]}"; do
    check "package holds $f" grep -qx -- "$f" <<<"$contents"
done
files=$(grep -v '/$' <<<"$contents" | sed 's|^\.||')
check "package holds nothing else" [ "$(wc -l <<<"$files")" -eq ${#expected[@]} ]
check "Depends names the Qt libraries and the X11 and Wayland platform plugins" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6widgets6 && dpkg-deb -f '$deb' Depends | grep -q qt6-qpa-plugins && dpkg-deb -f '$deb' Depends | grep -q qt6-wayland"
check "Depends names libcap2-bin (postinst runs setcap)" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q libcap2-bin"

unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
check "menu entry is valid" desktop-file-validate "$unpacked/usr/share/applications/com.chronvel.Chronvel.desktop"
check "autostart entry is valid" desktop-file-validate "$unpacked/etc/xdg/autostart/com.chronvel.Chronvel.desktop"
check "the dashboard's autostart entry is valid" \
    desktop-file-validate "$unpacked/etc/xdg/autostart/com.chronvel.Dashboard.desktop"
# Debian 12 ships GNOME 43, which loads the legacy form; Shell 45 and later
# load the module form, installed beside it under its own uuid.
check "the GNOME Shell extension claims GNOME 43" \
    grep -q '"shell-version": \[[^]]*"43"' "$unpacked/usr/share/gnome-shell/extensions/chronvel-focus@chronvel.com/metadata.json"
check "its module form claims GNOME 45 and later" \
    grep -q '"shell-version": \[[^]]*"45"' "$unpacked/usr/share/gnome-shell/extensions/chronvel-focus-module@chronvel.com/metadata.json"
rm -rf "$unpacked"

$sudo dpkg -i "$deb" >/dev/null || { echo "FAIL: dpkg -i"; exit 1; }
check "chronvel is on PATH" [ "$(command -v chronvel)" = /usr/bin/chronvel ]
check "postinst granted chronvel-dashboard cap_net_bind_service" \
    bash -c "getcap /usr/bin/chronvel-dashboard | grep -q 'cap_net_bind_service=ep'"
# The installed dashboard as an ordinary user on its own port 1012: it binds
# through the file capability, answers its user, and then holds nothing.
if ! ss -Hltn "sport = :1012" | grep -q . && id nobody >/dev/null 2>&1; then
    board=$(mktemp -d)
    chmod 755 "$board"
    $sudo setpriv --reuid=nobody --regid=nogroup --clear-groups \
        chronvel-dashboard --database "$board/none.db" 2>"$board/log" &
    for _ in $(seq 50); do curl -s -o /dev/null http://127.0.0.1:1012/ && break; sleep 0.1; done
    # The listener's own pid: under sudo, $! would be sudo's.
    board_pid=$($sudo ss -Hltnp "sport = :1012" | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2)
    check "the installed dashboard answers nobody on 1012" bash -c \
        "[ \"\$($sudo setpriv --reuid=nobody --regid=nogroup --clear-groups curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1:1012/dashboard)\" = 200 ]"
    caps=$(grep -E '^Cap(Prm|Eff|Amb):' "/proc/$board_pid/status" | awk '{print $2}' | sort -u)
    check "the installed dashboard dropped every capability after binding" \
        [ "$caps" = 0000000000000000 ]
    $sudo kill "$board_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$board"
else
    echo "skip the installed dashboard: port 1012 is taken or there is no user nobody"
fi

x11_start_client xterm -title package-xterm; A=$X11_WINDOW
x11_start_client xcalc; B=$X11_WINDOW
x11_activate "$B"
data=$(mktemp -d)
XDG_DATA_HOME=$data chronvel >/dev/null 2>&1 &
pid=$!
track_pid $pid
for _ in $(seq 100); do [ -e "$data/Chronvel/data.db" ] && break; sleep 0.05; done
sleep 0.5
x11_activate "$A"
sleep 1.5
x11_activate "$B"
sleep 0.3
kill -TERM $pid
wait $pid
rows=$(sqlite3 "$data/Chronvel/data.db" "SELECT count(*) FROM app_sessions WHERE duration >= 1.4")
check "the installed program tracked the switch" [ "$rows" -ge 1 ]

$sudo dpkg -r chronvel >/dev/null || { echo "FAIL: dpkg -r"; exit 1; }
left=""
for f in $files; do [ -e "$f" ] && left="$left $f"; done
check "dpkg -r removed every installed file" [ -z "$left" ]

finish
