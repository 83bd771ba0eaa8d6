#!/usr/bin/env bash
# The data folder is the user's alone whatever the umask: the folder 0700,
# every file in it 0600 (the data file, its journals, the instance lock), and
# what an older run left open to others is tightened once, and said once.
# The built program on a real X server, with a switch so the file is written.
#   private-files.sh <path to chronvel>
# Needs DISPLAY (the X11 fixture).
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/shell-lib.sh"

# The program started under this umask; the script's own umask stays.
start_with_umask() { # umask
    local own started
    own=$(umask)
    umask "$1"
    start_chronvel
    started=$?
    umask "$own"
    return "$started"
}
# Everything in the folder that others could reach, as "mode path".
open_items() {
    find "$HOME_DIR/Chronvel" \( -type d -perm /077 -o ! -type d -perm /177 \) -printf '%m %p\n'
}
# Switches once so the session is written (and SQLite's journals made).
use_it() {
    x11_activate "$OTHER_WIN"
    sleep 1.5
    x11_activate "$XTERM_WIN"
    sleep 1.5
}
notices() { grep -c "readable by others" "$HOME_DIR/out.log"; }

# Two terminals, each found by its own PID (a class search could find a
# window a test before left behind).
x11_start_client xterm -title private-xterm; XTERM_WIN=$X11_WINDOW
x11_start_client xterm -title private-other; OTHER_WIN=$X11_WINDOW
x11_activate "$XTERM_WIN"

# A fresh folder under each umask: private while running and after.
for mask in 000 022 077; do
    HOME_DIR=$(mktemp -d)
    start_with_umask "$mask" || { fail "umask $mask: chronvel did not start"; continue; }
    use_it
    running=$(open_items)
    files=$(find "$HOME_DIR/Chronvel" -printf '%m %f\n' | sort | tr '\n' ' ')
    stop_chronvel
    after=$(open_items)
    rows=$(sqlite3 "$HOME_DIR/Chronvel/data.db" "SELECT count(*) FROM app_sessions")
    echo "umask $mask: $files"
    if [ -z "$running$after" ] && [ "$(notices)" -eq 0 ] && [ "$rows" -ge 1 ]; then
        pass "umask $mask: folder 0700 and every file 0600, while running and after ($rows rows)"
    else
        fail "umask $mask: open to others [$running] [$after], notices $(notices), rows $rows"
        cat "$HOME_DIR/out.log"
    fi
done

# A folder an older run left open: tightened at the next start and said
# once; the start after that finds nothing to say.
HOME_DIR=$(mktemp -d)
start_with_umask 022 && use_it && stop_chronvel
mkdir -p "$HOME_DIR/Chronvel/backups"
: >"$HOME_DIR/Chronvel/backups/old.db"
chmod 0755 "$HOME_DIR/Chronvel" "$HOME_DIR/Chronvel/backups"
find "$HOME_DIR/Chronvel" -type f -exec chmod 0644 {} +
chmod 0666 "$HOME_DIR/Chronvel/chronvel.lock"
before=$(open_items | wc -l)
start_with_umask 022 || fail "open folder: chronvel did not start"
use_it
first=$(notices)
after=$(open_items)
stop_chronvel
: >"$HOME_DIR/out.log" # the next start's messages alone
start_with_umask 022 || fail "open folder: the next start failed"
stop_chronvel
second=$(notices)
if [ "$before" -ge 5 ] && [ -z "$after" ] && [ "$first" -eq 1 ] && [ "$second" -eq 0 ]; then
    pass "open folder: $before items tightened at start, said once, nothing to say the next time"
else
    fail "open folder: $before open before, [$after] after, notices $first then $second"
fi

finish
