# Sourced by the bench scripts that run the real program on a Wayland
# compositor with its windows on XWayland. The caller defines fail and the
# array pids (what its cleanup kills).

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
