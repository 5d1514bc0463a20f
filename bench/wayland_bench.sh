#!/bin/bash
# wayland_bench.sh VIEWER SWAP_TRACE VIRTUAL_INPUT: build/viewer as a Wayland client under
# sway headless, against the same program as an X11 client of sway's
# XWayland, in one sway, BENCH_RUNS runs each (3 unless told), the order
# reversed every other run:
#   - processor time per frame while it spins (all threads), over
#     BENCH_SECONDS (5 unless told), frames counted by its buffer swaps;
#   - the notice's dismissal (the key sent) to the first frame swapped;
#   - peak memory (VmHWM).
. "$(dirname "$0")/lib.sh"
VIEWER=${1:?usage: $0 VIEWER SWAP_TRACE VIRTUAL_INPUT}
TRACE_LIBRARY=${2:?usage: $0 VIEWER SWAP_TRACE VIRTUAL_INPUT}
VIRTUAL_INPUT=${3:?usage: $0 VIEWER SWAP_TRACE VIRTUAL_INPUT}
RUNS=${BENCH_RUNS:-3}
SECONDS_SPIN=${BENCH_SECONDS:-5}
. "$(dirname "$0")/../tools/compositor.sh"
trap 'stopCompositor; benchCleanup' EXIT

startSway 1920 1080 xwayland
# A keyboard that stays on the seat (sway headless has none of its own), so
# that the keys wtype types reach a client that has its keyboard already.
coproc INPUT { "$VIRTUAL_INPUT" 1920 1080 2>"$BENCH_DIR/input.log"; }
STARTED_PIDS+=("$INPUT_PID")
read -r -t 10 ready <&"${INPUT[0]}" && [ "$ready" = ok ] || fail "the virtual keyboard did not start"
# XWayland's display, as sway hands it to the programs it starts.
swaymsg "exec echo \$DISPLAY >$COMPOSITOR_DIR/xwayland-display" >/dev/null
waitFor 10 "XWayland's display" grep -q '^:' "$COMPOSITOR_DIR/xwayland-display"
XWAYLAND_DISPLAY=$(cat "$COMPOSITOR_DIR/xwayland-display")
# XWayland lets in its own user's clients only: under root, sway runs as
# nobody, and lets root in through xhost.
if [ "$(id -u)" -eq 0 ]; then
    swaymsg "exec xhost +si:localuser:root >$COMPOSITOR_DIR/xhost.log 2>&1" >/dev/null
    waitFor 10 "xhost to let root in" grep -q 'localuser:root' "$COMPOSITOR_DIR/xhost.log"
fi
log "XWayland on $XWAYLAND_DISPLAY"

viewsTitled() { swayViews | jq -r --arg t "$1" 'select(.name == $t and .visible) | .id'; }
swaps() { grep -c '^swap' "$1" 2>/dev/null || echo 0; }

# measure RUN KIND: one start of the viewer, as KIND (wayland or x11).
measure() {
    local run=$1 kind=$2 trace="$BENCH_DIR/swaps-$1-$2" pid sent first before after ticksBefore ticksAfter peak
    : >"$trace"
    if [ "$kind" = wayland ]; then
        env -u DISPLAY LD_PRELOAD="$TRACE_LIBRARY" VIEWER_SWAP_TRACE="$trace" QUELLMAR_VIEWER_BACKEND=wayland \
            "$VIEWER" >/dev/null 2>"$BENCH_DIR/viewer.stderr" &
    else
        env -u WAYLAND_DISPLAY DISPLAY="$XWAYLAND_DISPLAY" LD_PRELOAD="$TRACE_LIBRARY" VIEWER_SWAP_TRACE="$trace" \
            QUELLMAR_VIEWER_BACKEND=x11 "$VIEWER" >/dev/null 2>"$BENCH_DIR/viewer.stderr" &
    fi
    pid=$!
    STARTED_PIDS+=("$pid")
    waitFor 20 "the notice ($kind)" viewsTitled "$NOTICE_CAPTION"
    # Once the notice is drawn and has the keyboard.
    sleep 0.5
    sent=$(clockMicroseconds)
    wtype -k Return
    waitFor 20 "the first frame ($kind)" grep -q '^swap' "$trace"
    first=$(awk '/^swap/ { print $2; exit }' "$trace")
    sleep 1
    before=$(swaps "$trace")
    ticksBefore=$(runNanoseconds "$pid")
    sleep "$SECONDS_SPIN"
    after=$(swaps "$trace")
    ticksAfter=$(runNanoseconds "$pid")
    peak=$(peakKilobytes "$pid")
    wtype -k Escape
    waitFor 10 "the viewer to exit ($kind)" bash -c "! kill -0 $pid 2>/dev/null"
    wait "$pid" 2>/dev/null
    local frames=$((after - before))
    [ "$frames" -gt 0 ] || fail "no frame while spinning ($kind)"
    local cpu startup
    cpu=$(calc "($ticksAfter - $ticksBefore) / 1000000 / $frames")
    startup=$(calc "($first - $sent) / 1000")
    record "$run" "$kind" cpu "$cpu" startup "$startup" peak "$(calc "$peak / 1024")" fps "$(calc "$frames / $SECONDS_SPIN")"
    log "run $run $kind: $(fmt %.1f "$cpu") ms a frame at $(calc "$frames / $SECONDS_SPIN") frames/s," \
        "first frame $(fmt %.0f "$startup") ms after the key, peak $(fmt %.1f "$(calc "$peak / 1024")") MiB"
}

for run in $(seq "$RUNS"); do
    if [ $((run % 2)) -eq 1 ]; then
        measure "$run" wayland
        measure "$run" x11
    else
        measure "$run" x11
        measure "$run" wayland
    fi
done

{
    echo "Wayland, under sway headless (pixman) beside the X11 build under its XWayland, $RUNS runs, medians:"
    for key in cpu startup peak fps; do
        case $key in
            cpu) what="processor time a spinning frame (ms)" ;;
            startup) what="notice's dismissal to the first frame (ms)" ;;
            peak) what="peak memory (MiB)" ;;
            fps) what="frames per second while spinning" ;;
        esac
        printf '  %-44s Wayland %8s   XWayland %8s   ratio %s\n' "$what" \
            "$(fmt %.2f "$(medianOf values wayland "$key")")" "$(fmt %.2f "$(medianOf values x11 "$key")")" \
            "$(fmt %.2f "$(medianOf ratios wayland x11 "$key")")"
    done
} | tee -a "${BENCH_RESULTS:-/dev/null}"
