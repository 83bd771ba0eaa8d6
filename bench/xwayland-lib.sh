# Sourced by the bench scripts that run the real program on a Wayland
# compositor with its windows on XWayland.

# A scratch directory (work), the processes to end on exit (pids, newest
# ended first), and fail, which says why under the script's name ($1) with
# the end of every log in work and exits.
bench_setup() { # name
    bench_name=$1
    work=$(mktemp -d)
    pids=()
    trap bench_cleanup EXIT
}
bench_cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
fail() {
    echo "$bench_name: $*" >&2
    local f
    for f in "$work"/*.log; do [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }; done
    exit 1
}

# Starts the program ($1) with its output in $2 and waits for its orb to show
# on XWayland ($3 says where, for the failure); sets chronvel and orb.
start_chronvel_orb() { # program log where
    "$1" >"$2" 2>&1 &
    chronvel=$!
    pids+=("$chronvel")
    orb=""
    for _ in $(seq 100); do
        orb=$(xdotool search --onlyvisible --pid "$chronvel" 2>/dev/null | head -n 1)
        [ -n "$orb" ] && return 0
        sleep 0.1
    done
    fail "the orb never showed on $3"
}

# Prints the sessions the program stored in $XDG_DATA_HOME, column names first.
print_stored_rows() {
    echo "stored rows:"
    sqlite3 -header "$XDG_DATA_HOME/Chronvel/data.db" "SELECT * FROM app_sessions ORDER BY id"
}
