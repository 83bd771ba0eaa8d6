#!/usr/bin/env bash
# Measures the X11 focus source against a plain xcb client on the same display:
# delay from the window manager changing _NET_ACTIVE_WINDOW to the
# activation signal, CPU time and wake-ups while switching once a second and
# while nothing happens, and the cost of resolving a window's identity.
# Beside the focus source alone (the probe, on the toolkit backend given by
# QT_QPA_PLATFORM) the whole program runs on the display for real (xcb: its
# orb, its tray icon, its store), and the X server's CPU time is counted too,
# since drawing the orb's clock and the panel costs the server work.
# Run it inside the fixture, after building:
#   scripts/x11-fixture.sh -- bench/measure/x11-activation.sh [build-dir]
# SWITCHES (60) and IDLE_SECONDS (60) shorten a trial run; QT_QPA_PLATFORM
# (offscreen) picks the toolkit backend of the measured process.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
switches=${SWITCHES:-60}
idle_seconds=${IDLE_SECONDS:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ -n "${DISPLAY:-}" ] || { echo "run inside scripts/x11-fixture.sh" >&2; exit 2; }

source scripts/shell-lib.sh
work=$(mktemp -d)

# Three programs, three processes: every switch changes the application.
windows=()
for client in "xterm benchTerm 40x10+0+0" "xcalc benchCalc +400+0" "xedit benchEdit 300x200+700+0"; do
    read -r program instance geometry <<<"$client"
    "$program" -name "$instance" -geometry "$geometry" </dev/null >/dev/null 2>&1 &
    track_pid $!
    windows+=("$(timeout 20 xdotool search --sync --onlyvisible --classname "^$instance\$" | head -1)")
done

"$build/bench/x11-activation-baseline" >"$work/baseline.txt" &
baseline=$!
track_pid $baseline
"$build/bench/x11-activation-probe" >"$work/probe.txt" 2>"$work/probe.err" &
probe=$!
track_pid $probe
"$build/bench/x11-activation-probe" --toolkit-only >/dev/null 2>&1 &
toolkit=$!
track_pid $toolkit
# The whole program gets data and settings of its own (the user's settings,
# such as a short idle time, would change what it does), and the measurement
# starts once its orb is on screen, seen through X events, not after a guess.
program_data=$work/program
mkdir -p "$program_data"
fifo=$work/viewable
mkfifo "$fifo"
"$build/bench/wait-viewable" Chronvel 60 20000 >"$fifo" &
waiter=$!
exec 3<"$fifo"
read -r _ <&3 # "ready": it listens now
QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$program_data XDG_CONFIG_HOME=$program_data/config \
    "$build/src/app/chronvel" >/dev/null 2>&1 &
program=$!
track_pid $program
if ! { read -r _ <&3 && wait "$waiter"; }; then
    echo "the program's orb was not viewable within 20 s" >&2
    exit 1
fi
exec 3<&-
# The smallest Qt program with a tray icon and a small window, on the same
# display: what any Qt program pays for the same switches (Qt's own X
# connection receives the root window's property changes too).
QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$program_data/bare XDG_CONFIG_HOME=$program_data/bare \
    "$build/bench/tray-baseline/chronvel" >/dev/null 2>&1 &
bare=$!
track_pid $bare
"$build/bench/wake-every-second" &
sleeper=$!
track_pid $sleeper
# The X server of this display (read only; the fixture owns it).
xserver=$(pgrep -f "^Xvfb $DISPLAY( |\$)" | head -1 || true)
# Work the programs do just after start (the applications index, the first
# session's row) stays out of the measured spans.
sleep 2

# CPU time (ns) and voluntary context switches (wake-ups) of each thread, one
# "tid ns wake-ups" line per thread. Kept per thread, because a thread that
# ends takes its figures with it: a sum over the threads alive at each end of
# a span would lose its time, or go backwards.
threads() {
    awk 'FNR == 1 { split(FILENAME, part, "/"); tid = part[5] }
         FILENAME ~ /schedstat$/ { ns[tid] = $1 }
         /^voluntary_ctxt_switches/ { w[tid] = $2 }
         END { for (t in ns) print t, ns[t], w[t] + 0 }' \
        /proc/"$1"/task/*/schedstat /proc/"$1"/task/*/status 2>/dev/null
}
names=(baseline probe toolkit program bare sleeper xserver)
declare -A pid_of=([baseline]=$baseline [probe]=$probe [toolkit]=$toolkit [program]=$program
    [bare]=$bare [sleeper]=$sleeper [xserver]=$xserver)
sample() { # label
    for name in "${names[@]}"; do
        if [ -n "${pid_of[$name]}" ]; then threads "${pid_of[$name]}"; fi >"$work/$1.$name"
    done
}
# "CPU ns, wake-ups, threads gone" of one process between two samples; a
# thread started in between counts from zero.
delta() { # name from to
    awk 'FNR == NR { ns[$1] = $2; w[$1] = $3; next }
         { dn += $2 - ns[$1]; dw += $3 - w[$1]; seen[$1] = 1 }
         END { for (t in ns) if (!(t in seen)) gone++; printf "%d %d %d\n", dn, dw, gone }' \
        "$work/$2.$1" "$work/$3.$1"
}
# Installing a package rewrites /usr/share/applications; the focus source then
# reads its entries again, which shows in the idle figures.
app_dirs_stamp() {
    local dirs=${XDG_DATA_HOME:-$HOME/.local/share}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
    tr ':' '\n' <<<"$dirs" | while read -r d; do stat -c %Y "$d/applications" 2>/dev/null; done
}

sample before_switching
start=$(date +%s%N)
for ((i = 0; i < switches; i++)); do
    xdotool windowactivate --sync "${windows[$((i % 3))]}" 2>/dev/null
    # Keep to one switch a second.
    next=$((start + (i + 1) * 1000000000))
    now=$(date +%s%N)
    ((next > now)) && sleep "$(awk -v ns=$((next - now)) 'BEGIN {printf "%.3f", ns / 1e9}')"
done
sample after_switching
stamp_before=$(app_dirs_stamp)
sleep "$idle_seconds"
sample after_idle
stamp_after=$(app_dirs_stamp)
# What the program stored shows that it followed the switches all along.
stored=$(sqlite3 -readonly "$program_data/Chronvel/data.db" \
    "SELECT COUNT(*) || ' sessions of ' || COUNT(DISTINCT bundleID) || ' applications'
     FROM app_sessions" 2>/dev/null || echo "nothing readable")

"$build/bench/x11-identity-bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true >"$work/identity.txt" 2>/dev/null || true

# Pair each activation with the baseline's arrival of the same event (same
# server time stamp; the later one when two share a millisecond).
awk '
    FNR == NR { base[$2] = $3; next }
    ($2 in base) {
        printf "%d %d %d\n", $3 - $2 * 1000, base[$2] - $2 * 1000, $3 - base[$2]
    }
' "$work/baseline.txt" "$work/probe.txt" >"$work/pairs.txt"

activations=$(wc -l <"$work/probe.txt")
paired=$(wc -l <"$work/pairs.txt")
stats() { # column of pairs.txt -> "median p90" in ms
    cut -d' ' -f"$1" "$work/pairs.txt" | sort -n | awk '
        { v[NR] = $1 }
        END {
            if (NR == 0) { print "- -"; exit }
            m = int((NR + 1) / 2); p = int(NR * 0.9 + 0.999)
            printf "%.2f %.2f\n", v[m] / 1000, v[p] / 1000
        }'
}
read -r probe_med probe_p90 <<<"$(stats 1)"
read -r base_med base_p90 <<<"$(stats 2)"
read -r extra_med extra_p90 <<<"$(stats 3)"

# Differences per phase: s = switching, i = idle; c = CPU ns, w = wake-ups.
gone=()
for name in "${names[@]}"; do
    read -r c w g <<<"$(delta "$name" before_switching after_switching)"
    printf -v "${name}_sc" %d "$c"
    printf -v "${name}_sw" %d "$w"
    if ((g > 0)); then gone+=("$name (switching)"); fi
    read -r c w g <<<"$(delta "$name" after_switching after_idle)"
    printf -v "${name}_ic" %d "$c"
    printf -v "${name}_iw" %d "$w"
    if ((g > 0)); then gone+=("$name (idle)"); fi
done
b1c=$baseline_sc b1w=$baseline_sw b2c=$baseline_ic b2w=$baseline_iw
p1c=$probe_sc p1w=$probe_sw p2c=$probe_ic p2w=$probe_iw
t1c=$toolkit_sc t1w=$toolkit_sw t2c=$toolkit_ic t2w=$toolkit_iw
w1c=$program_sc w1w=$program_sw w2c=$program_ic
q1c=$bare_sc q2c=$bare_ic s1c=$sleeper_sc
x1c=$xserver_sc x2c=$xserver_ic
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "X11 activation measurement on $DISPLAY (QT_QPA_PLATFORM=$QT_QPA_PLATFORM), $(date -u '+%F %T') UTC"
echo "switches: $switches, activations: $activations, paired with the baseline: $paired"
echo
echo "delay from the _NET_ACTIVE_WINDOW change (server time stamp) to arrival, ms"
printf "  %-34s median %6s   p90 %6s\n" "focus source applicationActivated" "$probe_med" "$probe_p90"
printf "  %-34s median %6s   p90 %6s\n" "baseline PropertyNotify" "$base_med" "$base_p90"
printf "  %-34s median %6s   p90 %6s\n" "focus source minus baseline" "$extra_med" "$extra_p90"
echo "  (server time stamps are whole milliseconds: the first two rows carry up to 1 ms of truncation)"
echo
echo "CPU time (ms) and wake-ups (voluntary context switches); toolkit = the same Qt"
echo "process without a focus source"
printf "  %-26s %10s %10s %8s %10s\n" "" "focus source" "baseline" "ratio" "toolkit"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "switching ${switches} s, CPU" "$((p1c / 1000))e-3" \
    "$((b1c / 1000))e-3" "$(ratio "$p1c" "$b1c")" "$((t1c / 1000))e-3"
printf "  %-26s %10d %10d %8s %10d\n" "switching, wake-ups" "$p1w" "$b1w" \
    "$(ratio "$p1w" "$b1w")" "$t1w"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "idle ${idle_seconds} s, CPU" "$((p2c / 1000))e-3" \
    "$((b2c / 1000))e-3" "$(ratio "$p2c" "$b2c")" "$((t2c / 1000))e-3"
printf "  %-26s %10d %10d %8s %10d\n" "idle, wake-ups" "$p2w" "$b2w" "" "$t2w"
echo
echo "the whole program (xcb, orb and tray on the display) against the same baseline, CPU ms"
printf "  %-26s %10s %10s %8s %10s\n" "" "program" "baseline" "ratio" "X server"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "switching ${switches} s" "$((w1c / 1000))e-3" \
    "$((b1c / 1000))e-3" "$(ratio "$w1c" "$b1c")" "$((x1c / 1000))e-3"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "idle ${idle_seconds} s" "$((w2c / 1000))e-3" \
    "$((b2c / 1000))e-3" "$(ratio "$w2c" "$b2c")" "$((x2c / 1000))e-3"
printf "  %-26s %10d %10d %8s\n" "switching, wake-ups" "$w1w" "$b1w" \
    "$(ratio "$w1w" "$b1w")"
printf "  %-26s %10.1f %10.1f %8s\n" "bare Qt tray, switching" "$((q1c / 1000))e-3" \
    "$((b1c / 1000))e-3" "$(ratio "$q1c" "$b1c")"
printf "  %-26s %10.1f %10.1f %8s\n" "bare Qt tray, idle" "$((q2c / 1000))e-3" \
    "$((b2c / 1000))e-3" "$(ratio "$q2c" "$b2c")"
printf "  %-26s %10.1f %10.1f %8s\n" "waking once a second only" "$((s1c / 1000))e-3" \
    "$((b1c / 1000))e-3" "$(ratio "$s1c" "$b1c")"
net=$((w1c - w2c * switches / idle_seconds))
echo "  switching net of the program's own idle over the same time: $((net / 1000))e-3 ms," \
    "ratio $(ratio "$net" "$b1c")"
echo "  the program stored $stored over both spans"
# Where the program's time went, thread by thread: the main thread, Qt's
# event reader, the store's writer (it carries the program's name) and any
# other; a thread that ended is left out, as above.
thread_split() { # from to
    for task in /proc/"$program"/task/*; do
        printf '%s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm" 2>/dev/null)"
    done >"$work/names"
    awk -v main="$program" -v names="$work/names" -v from="$work/$1.program" '
        FILENAME == names { name[$1] = ($1 == main ? "main" : $2); next }
        FILENAME == from { ns[$1] = $2; w[$1] = $3; next }
        ($1 in name) && ($1 in ns) {
            printf " %s %.1f ms/%d", name[$1], ($2 - ns[$1]) / 1e6, $3 - w[$1]
        }' "$work/names" "$work/$1.program" "$work/$2.program"
}
echo "  by thread, CPU/wake-ups, switching:$(thread_split before_switching after_switching)"
echo "  by thread, CPU/wake-ups, idle:$(thread_split after_switching after_idle)"
if [ -z "$xserver" ]; then
    echo "  note: no Xvfb serves $DISPLAY here; the X server column is empty"
fi
if ((${#gone[@]} > 0)); then
    echo "  note: a thread ended during the span, its last figures are missing: ${gone[*]}"
fi
if [ "$stamp_before" != "$stamp_after" ]; then
    echo "  note: an applications directory changed while idle; the focus source read it again"
fi
echo
echo "identity resolution (Google Benchmark, 5 repetitions)"
grep -E "_median|_mean" "$work/identity.txt" | sed 's/^/  /' || echo "  (identity benchmark did not run)"
