#!/bin/bash
# 6. viewer.exe under Wine against build/viewer, side by side on one Xvfb in
# one run: the same program on an independent Win32 implementation and on
# our layer.
#   - frames per second while spinning, both unpaced: the benchmark build of
#     build/viewer with its pacing off, and viewer.exe, which has none;
#   - start-up, from the notice's dismissal (the Return key) to the first
#     presented frame;
#   - peak resident memory (VmHWM) of the program's process (under Wine the
#     one named viewer.exe) after the spinning;
#   - processor time of the program's process over five seconds after a
#     click has stopped the solid, and, for Wine, of its wineserver.
# Frames are counted by frame_watch from the X server's damage reports, the
# same way for both.
#
#   wine_bench.sh UNPACED_VIEWER VIEWER_EXE FRAME_WATCH WINE_PREFIX
#
# BENCH_RUNS (5) runs, each measuring both programs in turn (the order
# reversed every other run); BENCH_SECONDS (5) seconds of frames each.
# Prints one line per program and run, then the medians; with BENCH_RESULTS
# set, appends the summary lines to that file as well.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../tools/wine.sh"

usage="usage: $0 UNPACED_VIEWER VIEWER_EXE FRAME_WATCH WINE_PREFIX"
UNPACED=${1:?$usage}
EXE=${2:?$usage}
WATCHER=${3:?$usage}
PREFIX=${4:?$usage}
RUNS=${BENCH_RUNS:-5}
MEASURE_SECONDS=${BENCH_SECONDS:-5}
IDLE_SECONDS=5
WARM_UP_SECONDS=1
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080

for tool in Xvfb xdotool wine wineserver; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh test installs it)"
done
[ -x "$UNPACED" ] || fail "no benchmark build of the viewer at $UNPACED"
[ -f "$EXE" ] || fail "no viewer.exe at $EXE (make windows builds it)"
[ -x "$WATCHER" ] || fail "no frame_watch at $WATCHER"

useWinePrefix "$PREFIX"
# The prefix's wineserver keeps the X server it first met: end it whatever
# way the script ends, and before the next program starts.
trap 'stopWineServer; benchCleanup' EXIT

# frameRate WINDOW: presented frames a second over MEASURE_SECONDS.
frameRate() {
    local frames0 time0 frames1 time1
    read -r frames0 time0 <<<"$(frameCount "$1")"
    sleep "$MEASURE_SECONDS"
    read -r frames1 time1 <<<"$(frameCount "$1")"
    calc "($frames1 - $frames0) / ($time1 - $time0)"
}

wineServerPid() {
    local pid
    for pid in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$PREFIX" && echo "$pid" && return 0
    done
    return 1
}

# measure RUN NAME: one program from its start to its exit after Escape.
measure() {
    local run=$1 name=$2 process window dismissed first gone fps peak
    local ticks0 ticks1 server0=0 server1=0 server="" frames0 frames1
    local run_command=("$UNPACED") process_name
    process_name=$(basename "$UNPACED" | cut -c1-15)
    if [ "$name" = exe ]; then
        run_command=(wine "$EXE")
        process_name=$(basename "$EXE")
    fi
    startPastNotice "$name" "$BENCH_DIR/$name.$run.out" "${run_command[@]}"
    window=$VIEWER_WINDOW dismissed=$VIEWER_DISMISSED first=$VIEWER_FIRST gone=$VIEWER_GONE
    process=$(programProcess "$VIEWER_PID" "$process_name")
    [ -n "$process" ] || fail "no process named $process_name under $VIEWER_PID"
    sleep "$WARM_UP_SECONDS"
    fps=$(frameRate "$window")
    peak=$(peakKilobytes "$process")

    # A click in the middle of the window, which both place inside the
    # screen's top-left 864 x 864, stops the spinning.
    xdotool mousemove 432 432 mousedown 1 mouseup 1
    waitUntilStill "$window" "the program"
    frames0=$(frameCount "$window" | cut -d' ' -f1)
    ticks0=$(cpuTicks "$process")
    [ "$name" = exe ] && server=$(wineServerPid) && server0=$(cpuTicks "$server")
    sleep "$IDLE_SECONDS"
    ticks1=$(cpuTicks "$process")
    [ -n "$server" ] && server1=$(cpuTicks "$server")
    frames1=$(frameCount "$window" | cut -d' ' -f1)

    quitWithEscape 10
    [ "$name" = exe ] && stopWineServer
    record "$run" "$name" fps "$fps" startup "$(calc "$first - $dismissed")" \
        notice_gone "$(calc "$gone - $dismissed")" after_notice "$(calc "$first - $gone")" peak_kb "$peak" \
        idle_ticks $((ticks1 - ticks0)) server_ticks $((server1 - server0)) \
        idle_frames "$(calc "$frames1 - $frames0")" exit "$VIEWER_STATUS"
}

startXvfb "$SCREEN_WIDTH" "$SCREEN_HEIGHT"
startWatch "$WATCHER"
log "wine $(wine --version 2>/dev/null), prefix ready"

for run in $(seq "$RUNS"); do
    if [ $((run % 2)) -eq 1 ]; then order="linux exe"; else order="exe linux"; fi
    for program in $order; do
        measure "$run" "$program"
        log "run $run: $(grep "^$run $program " "$RESULTS" | cut -d' ' -f2-)"
    done
done

tick=$(getconf CLK_TCK)
exits=$(awk '{ for (i = 3; i < NF; i += 2) if ($i == "exit") print $2 "=" $(i + 1) }' "$RESULTS" | sort | uniq -c |
    awk '{ printf "%s%s x %s", (NR > 1 ? ", " : ""), $1, $2 }')
summary=$(
    echo "6. viewer.exe under Wine $(wine --version 2>/dev/null | sed 's/^wine-//') against build/viewer, both unpaced, on one Xvfb (median of $RUNS runs):"
    echo "   frames per second while spinning: viewer.exe $(fmt %.1f "$(medianOf values exe fps)")  build/viewer $(fmt %.1f "$(medianOf values linux fps)")  ratio $(fmt %.3f "$(medianOf ratios exe linux fps)")"
    echo "   start-up, notice dismissed to first frame: viewer.exe $(fmt %.0f "$(calc "$(medianOf values exe startup) * 1000")") ms  build/viewer $(fmt %.0f "$(calc "$(medianOf values linux startup) * 1000")") ms  ratio $(fmt %.2f "$(medianOf ratios exe linux startup)")"
    echo "   of which the notice's going: viewer.exe $(fmt %.0f "$(calc "$(medianOf values exe notice_gone) * 1000")") ms  build/viewer $(fmt %.0f "$(calc "$(medianOf values linux notice_gone) * 1000")") ms;" \
        "from then to the first frame: viewer.exe $(fmt %.0f "$(calc "$(medianOf values exe after_notice) * 1000")") ms  build/viewer $(fmt %.0f "$(calc "$(medianOf values linux after_notice) * 1000")") ms"
    echo "   peak memory (VmHWM): viewer.exe $(fmt %.1f "$(calc "$(medianOf values exe peak_kb) / 1024")") MiB  build/viewer $(fmt %.1f "$(calc "$(medianOf values linux peak_kb) / 1024")") MiB  ratio $(fmt %.2f "$(medianOf ratios exe linux peak_kb)")"
    echo "   idle after a click, over ${IDLE_SECONDS} s (worst of $RUNS, 1 tick = $(calc "1000 / $tick") ms): viewer.exe $(worst values exe idle_ticks) ticks (its wineserver $(worst values exe server_ticks))  build/viewer $(worst values linux idle_ticks) ticks  frames: $(worst values exe idle_frames) and $(worst values linux idle_frames)"
    echo "   exit statuses after Escape: $exits"
)
echo "$summary"
if [ -n "${BENCH_RESULTS:-}" ]; then
    echo "$summary" >>"$BENCH_RESULTS"
fi
