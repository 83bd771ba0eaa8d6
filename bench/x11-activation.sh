#!/usr/bin/env bash
# Measures the X11 workspace against a plain xcb client on the same display:
# delay from the window manager changing _NET_ACTIVE_WINDOW to the
# activation signal, CPU time and wake-ups while switching once a second and
# while nothing happens, and the cost of resolving a window's identity.
# Beside the workspace alone (the probe, on the toolkit backend given by
# QT_QPA_PLATFORM) the whole program runs on the display for real (xcb: its
# orb, its tray icon, its store), and the X server's CPU time is counted too,
# since drawing the orb's clock and the panel costs the server work.
# Run it inside the fixture, after building:
#   scripts/x11-fixture.sh -- bench/x11-activation.sh [build-dir]
# SWITCHES (60) and IDLE_SECONDS (60) shorten a trial run; QT_QPA_PLATFORM
# (offscreen) picks the toolkit backend of the measured process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
switches=${SWITCHES:-60}
idle_seconds=${IDLE_SECONDS:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ -n "${DISPLAY:-}" ] || { echo "run inside scripts/x11-fixture.sh" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work" "${program_data:-}"
}
trap cleanup EXIT

# Three programs, three processes: every switch changes the application.
windows=()
for client in "xterm benchTerm 40x10+0+0" "xcalc benchCalc +400+0" "xedit benchEdit 300x200+700+0"; do
    read -r program instance geometry <<<"$client"
    "$program" -name "$instance" -geometry "$geometry" </dev/null >/dev/null 2>&1 &
    pids+=($!)
    windows+=("$(timeout 20 xdotool search --sync --onlyvisible --classname "^$instance\$" | head -1)")
done

"$build/bench/chronvel_bench_xcb_baseline" >"$work/baseline.txt" &
baseline=$!
pids+=($baseline)
"$build/bench/chronvel_bench_x11_probe" >"$work/probe.txt" 2>"$work/probe.err" &
probe=$!
pids+=($probe)
"$build/bench/chronvel_bench_x11_probe" --toolkit-only >/dev/null 2>&1 &
toolkit=$!
pids+=($toolkit)
program_data=$(mktemp -d)
QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$program_data "$build/src/app/chronvel" >/dev/null 2>&1 &
program=$!
pids+=($program)
# The X server of this display (read only; the fixture owns it).
xserver=$(pgrep -f "^Xvfb $DISPLAY( |\$)" | head -1)
[ -n "$xserver" ] || xserver=$$
sleep 2

# CPU time (ns) and voluntary context switches (wake-ups) of all threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {print s}'; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
sample() {
    echo "$(cpu_ns "$baseline") $(wakeups "$baseline") $(cpu_ns "$probe") $(wakeups "$probe")" \
        "$(cpu_ns "$toolkit") $(wakeups "$toolkit")" \
        "$(cpu_ns "$program") $(wakeups "$program") $(cpu_ns "$xserver")"
}
# Installing a package rewrites /usr/share/applications; the workspace then
# reads its entries again, which shows in the idle figures.
app_dirs_stamp() {
    local dirs=${XDG_DATA_HOME:-$HOME/.local/share}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
    tr ':' '\n' <<<"$dirs" | while read -r d; do stat -c %Y "$d/applications" 2>/dev/null; done
}

before_switching=$(sample)
start=$(date +%s%N)
for ((i = 0; i < switches; i++)); do
    xdotool windowactivate --sync "${windows[$((i % 3))]}" 2>/dev/null
    # Keep to one switch a second.
    next=$((start + (i + 1) * 1000000000))
    now=$(date +%s%N)
    ((next > now)) && sleep "$(awk -v ns=$((next - now)) 'BEGIN {printf "%.3f", ns / 1e9}')"
done
after_switching=$(sample)
stamp_before=$(app_dirs_stamp)
sleep "$idle_seconds"
after_idle=$(sample)
stamp_after=$(app_dirs_stamp)

"$build/bench/chronvel_bench_x11_identity" --benchmark_repetitions=5 \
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

read -r b0c b0w p0c p0w t0c t0w w0c w0w x0c <<<"$before_switching"
read -r b1c b1w p1c p1w t1c t1w w1c w1w x1c <<<"$after_switching"
read -r b2c b2w p2c p2w t2c t2w w2c w2w x2c <<<"$after_idle"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "X11 activation measurement on $DISPLAY (QT_QPA_PLATFORM=$QT_QPA_PLATFORM), $(date -u '+%F %T') UTC"
echo "switches: $switches, activations: $activations, paired with the baseline: $paired"
echo
echo "delay from the _NET_ACTIVE_WINDOW change (server time stamp) to arrival, ms"
printf "  %-34s median %6s   p90 %6s\n" "workspace applicationActivated" "$probe_med" "$probe_p90"
printf "  %-34s median %6s   p90 %6s\n" "baseline PropertyNotify" "$base_med" "$base_p90"
printf "  %-34s median %6s   p90 %6s\n" "workspace minus baseline" "$extra_med" "$extra_p90"
echo "  (server time stamps are whole milliseconds: the first two rows carry up to 1 ms of truncation)"
echo
echo "CPU time (ms) and wake-ups (voluntary context switches); toolkit = the same Qt"
echo "process without a workspace"
printf "  %-26s %10s %10s %8s %10s\n" "" "workspace" "baseline" "ratio" "toolkit"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "switching ${switches} s, CPU" "$(((p1c - p0c) / 1000))e-3" \
    "$(((b1c - b0c) / 1000))e-3" "$(ratio $((p1c - p0c)) $((b1c - b0c)))" "$(((t1c - t0c) / 1000))e-3"
printf "  %-26s %10d %10d %8s %10d\n" "switching, wake-ups" $((p1w - p0w)) $((b1w - b0w)) \
    "$(ratio $((p1w - p0w)) $((b1w - b0w)))" $((t1w - t0w))
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "idle ${idle_seconds} s, CPU" "$(((p2c - p1c) / 1000))e-3" \
    "$(((b2c - b1c) / 1000))e-3" "$(ratio $((p2c - p1c)) $((b2c - b1c)))" "$(((t2c - t1c) / 1000))e-3"
printf "  %-26s %10d %10d %8s %10d\n" "idle, wake-ups" $((p2w - p1w)) $((b2w - b1w)) "" $((t2w - t1w))
echo
echo "the whole program (xcb, orb and tray on the display) against the same baseline, CPU ms"
printf "  %-26s %10s %10s %8s %10s\n" "" "program" "baseline" "ratio" "X server"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "switching ${switches} s" "$(((w1c - w0c) / 1000))e-3" \
    "$(((b1c - b0c) / 1000))e-3" "$(ratio $((w1c - w0c)) $((b1c - b0c)))" "$(((x1c - x0c) / 1000))e-3"
printf "  %-26s %10.1f %10.1f %8s %10.1f\n" "idle ${idle_seconds} s" "$(((w2c - w1c) / 1000))e-3" \
    "$(((b2c - b1c) / 1000))e-3" "$(ratio $((w2c - w1c)) $((b2c - b1c)))" "$(((x2c - x1c) / 1000))e-3"
printf "  %-26s %10d %10d %8s\n" "switching, wake-ups" $((w1w - w0w)) $((b1w - b0w)) \
    "$(ratio $((w1w - w0w)) $((b1w - b0w)))"
net=$(((w1c - w0c) - (w2c - w1c) * switches / idle_seconds))
echo "  switching net of the program's own idle over the same time: $((net / 1000))e-3 ms," \
    "ratio $(ratio "$net" $((b1c - b0c)))"
if [ "$stamp_before" != "$stamp_after" ]; then
    echo "  note: an applications directory changed while idle; the workspace read it again"
fi
echo
echo "identity resolution (Google Benchmark, 5 repetitions)"
grep -E "_median|_mean" "$work/identity.txt" | sed 's/^/  /' || echo "  (identity benchmark did not run)"
