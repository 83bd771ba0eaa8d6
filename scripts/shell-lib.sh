# The shell library of the fixtures, the end-to-end tests, the measurements
# and the tools. Source it: from then on every process given to track_pid is
# stopped when the script ends, on every way out (newest first), and the
# scratch directory in $work, when the script sets one, is removed.
# script_name (default: the script's file name) names the script in what
# die says; die shows the end of every log in $work (log_lines lines each).

# Stops one process: TERM, up to 5 s to go, then KILL. "group" stops its
# whole process group (the PID must lead one).
stop_pid() { # pid [group]
    local pid=$1 target=$1
    [ -z "$pid" ] && return
    [ "${2:-}" = group ] && target="-$pid"
    kill -TERM -- "$target" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "$target" 2>/dev/null
    wait "$pid" 2>/dev/null || true
}

# The processes to stop on the way out, as "pid" or "pid group".
tracked_pids=()
track_pid() { tracked_pids+=("$*"); } # pid [group]
# Forgets a process that has ended (its PID may be reused).
untrack_pid() { # pid
    local kept=() entry
    for entry in "${tracked_pids[@]}"; do
        [ "${entry%% *}" = "$1" ] || kept+=("$entry")
    done
    tracked_pids=("${kept[@]}")
}
stop_tracked() {
    local i
    for ((i = ${#tracked_pids[@]} - 1; i >= 0; i--)); do
        # shellcheck disable=SC2086 # "pid group" is two words on purpose
        stop_pid ${tracked_pids[$i]}
    done
    tracked_pids=()
}

# Scripts under set -e source this too: nothing on the way out may end it
# with a status of its own.
lib_cleanup() {
    set +e
    stop_tracked
    [ -n "${work:-}" ] && rm -rf "$work"
}
lib_on_signal() {
    trap - EXIT INT TERM HUP
    lib_cleanup
    exit "$1"
}
trap lib_cleanup EXIT
trap 'lib_on_signal 130' INT
trap 'lib_on_signal 143' TERM
trap 'lib_on_signal 129' HUP

# Says why, with the end of every log in $work, and ends the script.
die() {
    echo "${script_name:-$(basename "$0" .sh)}: $*" >&2
    local f
    for f in "${work:-/nonexistent}"/*.log; do
        [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n "${log_lines:-20}" "$f" >&2; }
    done
    exit 1
}

# Runs the command in the background (so a signal reaches the traps at once)
# and ends the script with its exit status. The command keeps our standard
# input, or gets an empty one when we have none (CI).
run_and_exit() {
    if [ -e "/proc/$$/fd/0" ]; then
        exec 3<&0
    else
        exec 3</dev/null
    fi
    "$@" <&3 &
    local pid=$!
    track_pid "$pid"
    local status=0
    wait "$pid" || status=$?
    untrack_pid "$pid"
    exit "$status"
}

# The tally of checks: pass and fail print a line each; finish prints the
# count and ends the script with failure when any check failed.
passes=0
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; passes=$((passes + 1)); }
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
now() { date +%s.%N; }
# |a - b| <= tolerance
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

# Starts a private bus named $1 listening on $work/$1.socket and waits for
# its socket; sets bus_pid. The bus only routes: no service directories, so
# it never starts a program behind our back.
start_bus() { # name
    local name=$1
    cat >"$work/$name.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/$name.socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$work/$name.conf" --nofork --nopidfile \
        </dev/null >"$work/$name.log" 2>&1 &
    bus_pid=$!
    track_pid "$bus_pid"
    for _ in $(seq 100); do
        kill -0 "$bus_pid" 2>/dev/null || break
        [ -S "$work/$name.socket" ] && return 0
        sleep 0.05
    done
    die "the $name bus did not start"
}

# Starts an X client and waits for its window; sets X11_WINDOW.
x11_start_client() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    track_pid "$pid"
    X11_WINDOW=""
    for _ in $(seq 100); do
        X11_WINDOW=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        # Clients that do not set _NET_WM_PID are found by their class.
        [ -z "$X11_WINDOW" ] && X11_WINDOW=$(xdotool search --onlyvisible --classname "$(basename "$1")" 2>/dev/null | tail -n 1)
        [ -n "$X11_WINDOW" ] && return 0
        sleep 0.05
    done
    echo "shell-lib: no window for $*" >&2
    return 1
}

x11_activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; }

# Starts a private X server with openbox on a free display and points DISPLAY
# at it; sets X11_SERVER_PID.
x11_start_server() {
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    # -noreset: otherwise the server resets when our probe leaves, and the
    # window manager connecting just after it finds the server gone.
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    X11_SERVER_PID=$!
    track_pid "$X11_SERVER_PID"
    export DISPLAY=":$n"
    for _ in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    openbox >/dev/null 2>&1 &
    track_pid $!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    return 1
}

# A new, empty data directory for the program: HOME_DIR.
fresh_home() { HOME_DIR=$(mktemp -d); }

# Starts the program ($bin) on the data directory $HOME_DIR, with the
# VAR=value words given added to its environment and its output added to
# $HOME_DIR/out.log; sets CHRONVEL_PID. It runs once its lock and its data
# file are there (the file is made once its menu is built).
start_chronvel() { # [VAR=value...]
    env XDG_DATA_HOME="$HOME_DIR" LC_ALL=C.UTF-8 "$@" "$bin" >>"$HOME_DIR/out.log" 2>&1 &
    CHRONVEL_PID=$!
    track_pid "$CHRONVEL_PID"
    for _ in $(seq 100); do
        kill -0 "$CHRONVEL_PID" 2>/dev/null || return 1
        [ -e "$HOME_DIR/Chronvel/chronvel.lock" ] && [ -e "$HOME_DIR/Chronvel/data.db" ] && return 0
        sleep 0.05
    done
    return 1
}

# start_chronvel on a fresh home whose idle threshold is $1 seconds, with
# the presence messages logged; sets CHRONVEL_PID and HOME_DIR.
start_with_idle() { # seconds
    fresh_home
    mkdir -p "$HOME_DIR/config/Chronvel"
    printf '[tracking]\nidleSeconds=%s\n' "$1" >"$HOME_DIR/config/Chronvel/Chronvel.conf"
    start_chronvel XDG_CONFIG_HOME="$HOME_DIR/config" QT_LOGGING_RULES=chronvel.presence.debug=true
}

# Asks the program started by start_chronvel to quit and waits for it.
stop_chronvel() { kill -TERM "$CHRONVEL_PID"; wait "$CHRONVEL_PID"; }

# Starts the program ($1) with its output in $2 and waits for its orb to show
# on an X display such as XWayland ($3 says which, for the failure); sets
# chronvel and orb.
start_chronvel_orb() { # program log where
    "$1" >"$2" 2>&1 &
    chronvel=$!
    track_pid "$chronvel"
    orb=""
    for _ in $(seq 100); do
        orb=$(xdotool search --onlyvisible --pid "$chronvel" 2>/dev/null | head -n 1)
        [ -n "$orb" ] && return 0
        sleep 0.1
    done
    die "the orb never showed on $3"
}

# Prints the sessions the program stored in $XDG_DATA_HOME, column names first.
print_stored_rows() {
    echo "stored rows:"
    sqlite3 -header "$XDG_DATA_HOME/Chronvel/data.db" "SELECT * FROM app_sessions ORDER BY id"
}
