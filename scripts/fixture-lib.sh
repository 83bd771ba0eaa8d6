# Sourced by the fixture scripts: how they stop what they started, clean up on
# every way out, and fail with their logs. A fixture sets fixture_name and
# fixture_dir (its temporary directory, logs in *.log), defines
# fixture_stop (stopping its processes, newest first), then calls
# fixture_traps.

# Stops one process: TERM, up to 5 s to go, then KILL. "group" stops its
# whole process group (the PID must lead one).
fixture_stop_pid() { # pid [group]
    local pid=$1 target=$1
    [ -z "$pid" ] && return
    [ "${2:-}" = group ] && target="-$pid"
    kill -TERM -- "$target" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "$target" 2>/dev/null
    wait "$pid" 2>/dev/null
}

fixture_cleanup() {
    fixture_stop
    rm -rf "$fixture_dir"
}

fixture_on_signal() {
    trap - EXIT INT TERM HUP
    fixture_cleanup
    exit "$1"
}

fixture_traps() {
    trap fixture_cleanup EXIT
    trap 'fixture_on_signal 130' INT
    trap 'fixture_on_signal 143' TERM
    trap 'fixture_on_signal 129' HUP
}

# Says why, with the end of every log, and ends the fixture (cleaning up).
fail() {
    echo "$fixture_name: $*" >&2
    local f
    for f in "$fixture_dir"/*.log; do
        [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n "${fixture_log_lines:-20}" "$f" >&2; }
    done
    exit 1
}

# Runs the command in the background (so a signal reaches the traps at once)
# and ends the fixture with its exit status. The command keeps our standard
# input, or gets an empty one when we have none (CI).
fixture_run() {
    if [ -e "/proc/$$/fd/0" ]; then
        exec 3<&0
    else
        exec 3</dev/null
    fi
    "$@" <&3 &
    cmd_pid=$!
    wait "$cmd_pid"
    local status=$?
    cmd_pid=""
    exit "$status"
}

# Starts a private bus named $1 listening on $fixture_dir/$1.socket and waits
# for its socket; sets fixture_bus_pid. The bus only routes: no service
# directories, so it never starts a program behind our back.
fixture_start_bus() { # name
    local name=$1
    cat >"$fixture_dir/$name.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$fixture_dir/$name.socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$fixture_dir/$name.conf" --nofork --nopidfile \
        </dev/null >"$fixture_dir/$name.log" 2>&1 &
    fixture_bus_pid=$!
    for _ in $(seq 100); do
        kill -0 "$fixture_bus_pid" 2>/dev/null || break
        [ -S "$fixture_dir/$name.socket" ] && return 0
        sleep 0.05
    done
    fail "the $name bus did not start"
}
