#!/bin/bash
# 7. How fast the viewer drains a flood of input: 20,000 left-button clicks
# at one point of the stopped viewer, and in another start 35,000 presses of
# 'p', followed by Escape. The viewer is stopped (SIGSTOP) while the flood
# and the Escape are sent through XTEST, so the whole flood waits, queued by
# the server, before the viewer may read any of it; the clock starts when it
# is let go on (SIGCONT) and stops when it has exited, Escape's effect. The
# drain rate is the flood's events (a press and a release each) over that
# time. How long XTEST took to send the flood is reported beside it, and
# counts for nothing.
#
#   input_drain.sh VIEWER INPUT_FLOOD
#
# BENCH_RUNS (5) runs of each flood, BENCH_FLOOD_COUNT (20000) clicks and
# BENCH_KEY_COUNT (35000) keys in each; prints every run, then the medians;
# with BENCH_RESULTS set, appends the summary lines to that file as well.
. "$(dirname "$0")/lib.sh"

VIEWER=${1:?usage: $0 VIEWER INPUT_FLOOD}
FLOOD=${2:?usage: $0 VIEWER INPUT_FLOOD}
RUNS=${BENCH_RUNS:-5}
CLICKS=${BENCH_FLOOD_COUNT:-20000}
KEYS=${BENCH_KEY_COUNT:-35000}

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done
[ -x "$VIEWER" ] || fail "no viewer at $VIEWER"
[ -x "$FLOOD" ] || fail "no input_flood at $FLOOD"

RESULTS="$BENCH_DIR/results"
: >"$RESULTS"

# windowTitled TITLE: the id of a window with exactly that name.
windowTitled() {
    xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '
        { line = $0; sub(/^ */, "", line); id = line; sub(/ .*/, "", id); rest = substr(line, length(id) + 2)
          if (index(rest, title) == 1) { print id; exit } }' | grep .
}

hasWindowTitled() { windowTitled "$1" >/dev/null; }

# settled PID: the process used no processor time over half a second.
settled() {
    local before
    before=$(cpuTicks "$1")
    sleep 0.5
    [ "$(cpuTicks "$1")" = "$before" ]
}

# measure RUN KIND (clicks or keys)
measure() {
    local run=$1 kind=$2 pid notice window start sent exited count
    "$VIEWER" >"$BENCH_DIR/viewer.$run.$kind.out" 2>&1 &
    pid=$!
    STARTED_PIDS+=("$pid")
    waitFor 30 "the notice" hasWindowTitled "$NOTICE_CAPTION"
    notice=$(windowTitled "$NOTICE_CAPTION")
    xdotool windowfocus "$notice" 2>/dev/null
    xdotool key Return
    waitFor 30 "the viewer's window" hasWindowTitled "$MAIN_TITLE"
    window=$(windowTitled "$MAIN_TITLE")
    # Undecorated at 0, 0 without a window manager: a click in the middle
    # stops the solid, and the clicks of the flood land there too.
    local side
    side=$(xwininfo -id "$window" | awk '/^ *Width:/ { print $NF }')
    xdotool mousemove $((side / 2)) $((side / 2)) mousedown 1 mouseup 1
    waitFor 30 "the stopped viewer to idle" settled "$pid"
    xdotool windowfocus "$window" 2>/dev/null
    kill -STOP "$pid"
    local sendStart
    sendStart=$EPOCHREALTIME
    case $kind in
        clicks) count=$CLICKS && "$FLOOD" clicks 1 "$count" ;;
        keys) count=$KEYS && "$FLOOD" keys p "$count" ;;
    esac || { kill -CONT "$pid"; fail "input_flood failed"; }
    sent=$EPOCHREALTIME
    # input_flood returns once the server has made every event; Escape's
    # two follow them into the stopped viewer's queue the same way.
    xdotool key Escape
    start=$EPOCHREALTIME
    kill -CONT "$pid"
    local deadline=$((SECONDS + 120))
    while processRunning "$pid"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the viewer still runs 120 s after the flood of $kind"
        sleep 0.005
    done
    exited=$EPOCHREALTIME
    wait "$pid"
    echo "$run $kind rate $(calc "2 * $count / (($exited - $start) * 1000)") drain_ms $(calc "($exited - $start) * 1000")" \
        "send_ms $(calc "($sent - $sendStart) * 1000")" >>"$RESULTS"
    log "run $run: $(tail -n 1 "$RESULTS" | cut -d' ' -f2-)"
}

# values KIND KEY: that figure of every run, one a line.
values() {
    awk -v kind="$1" -v key="$2" '$2 == kind { for (i = 3; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$RESULTS"
}

startXvfb 1920 1080
for run in $(seq "$RUNS"); do
    measure "$run" clicks
    measure "$run" keys
done

# shellcheck disable=SC2046  # one number a word
summary=$(
    echo "7. draining a flood of input queued in full while the viewer was stopped, then Escape (median of $RUNS):"
    echo "   $CLICKS clicks: $(fmt %.1f "$(median $(values clicks rate))") events/ms: Escape's exit $(fmt %.0f "$(median $(values clicks drain_ms))") ms after the viewer went on (XTEST took $(fmt %.0f "$(median $(values clicks send_ms))") ms to send the flood)"
    echo "   $KEYS keys: $(fmt %.1f "$(median $(values keys rate))") events/ms: Escape's exit $(fmt %.0f "$(median $(values keys drain_ms))") ms after the viewer went on (XTEST took $(fmt %.0f "$(median $(values keys send_ms))") ms to send the flood)"
)
echo "$summary"
if [ -n "${BENCH_RESULTS:-}" ]; then
    echo "$summary" >>"$BENCH_RESULTS"
fi
