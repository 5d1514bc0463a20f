#!/bin/bash
# The real program under Xvfb, against glxgears on the same server in the
# same run:
#   2. frames per second while spinning (the benchmark build with its frame
#      pacing off, and the shipped build with its pacing, for the record),
#      against glxgears -geometry 864x864;
#   3. start-up: from the notice's dismissal (the Return key, half a second
#      after the notice is on screen, as a reader's) to the first presented
#      frame, against glxgears' start to its first frame; from the start to
#      the notice on screen (mapped); and, for the build with its pacing off,
#      the notice dismissed at once, while the GL driver may still load;
#   4. peak resident memory (VmHWM) after the spinning;
#   5. processor time of the stopped shipped viewer (after a click) over five
#      seconds, from /proc: utime + stime, and the scheduler's run time.
# Frames are counted by frame_watch from the X server's damage reports, the
# same way for all three programs.
#
#   program_bench.sh VIEWER UNPACED_VIEWER FRAME_WATCH
#
# BENCH_RUNS (5) runs, each measuring the three programs in turn (the order
# reversed every other run); BENCH_SECONDS (5) seconds of frames each.
# Prints one line per program and run, then the medians; with BENCH_RESULTS
# set, appends the summary lines to that file as well.
. "$(dirname "$0")/lib.sh"

VIEWER=${1:?usage: $0 VIEWER UNPACED_VIEWER FRAME_WATCH}
UNPACED=${2:?usage: $0 VIEWER UNPACED_VIEWER FRAME_WATCH}
WATCHER=${3:?usage: $0 VIEWER UNPACED_VIEWER FRAME_WATCH}
RUNS=${BENCH_RUNS:-5}
MEASURE_SECONDS=${BENCH_SECONDS:-5}
IDLE_SECONDS=5
# How long after the notice is on screen the shipped build's is dismissed.
NOTICE_READ=${BENCH_NOTICE_READ_SECONDS:-0.5}
WARM_UP_SECONDS=1
SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
GEARS_SIDE=864

for tool in Xvfb glxgears xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done
[ -x "$VIEWER" ] || fail "no viewer at $VIEWER"
[ -x "$UNPACED" ] || fail "no benchmark build of the viewer at $UNPACED"
[ -x "$WATCHER" ] || fail "no frame_watch at $WATCHER"

# spinning WINDOW PID: over MEASURE_SECONDS, the presented frames a second,
# then the processor time per frame in ms of all the program's threads, of its
# main thread alone and of the X server.
spinning() {
    local window=$1 pid=$2 frames0 time0 frames1 time1 all0 all1 main0 main1 server0 server1
    all0=$(runNanoseconds "$pid")
    main0=$(mainThreadNanoseconds "$pid")
    server0=$(runNanoseconds "$XVFB_PID")
    read -r frames0 time0 <<<"$(frameCount "$window")"
    sleep "$MEASURE_SECONDS"
    read -r frames1 time1 <<<"$(frameCount "$window")"
    all1=$(runNanoseconds "$pid")
    main1=$(mainThreadNanoseconds "$pid")
    server1=$(runNanoseconds "$XVFB_PID")
    awk -v f0="$frames0" -v f1="$frames1" -v t0="$time0" -v t1="$time1" -v a="$((all1 - all0))" \
        -v m="$((main1 - main0))" -v x="$((server1 - server0))" 'BEGIN {
            n = f1 - f0
            if (n <= 0) { print 0, 0, 0, 0; exit }
            printf "%.3f %.4f %.4f %.4f\n", n / (t1 - t0), a / n / 1e6, m / n / 1e6, x / n / 1e6 }'
}

# ---- glxgears ---------------------------------------------------------------

measureGears() {
    local run=$1 after pid window started first fps cpu main server peak own
    after=$(watchLines)
    started=$EPOCHREALTIME
    glxgears -geometry "${GEARS_SIDE}x${GEARS_SIDE}" >"$BENCH_DIR/glxgears.$run.out" 2>&1 &
    pid=$!
    STARTED_PIDS+=("$pid")
    waitFor 30 "glxgears' window" mapped glxgears "$after"
    window=$(mappedWindowNamed glxgears "$after")
    waitFor 30 "glxgears' first frame" hasWatchEvent first "$window" "$after"
    first=$(watchTime first "$window" "$after")
    sleep "$WARM_UP_SECONDS"
    read -r fps cpu main server <<<"$(spinning "$window" "$pid")"
    peak=$(peakKilobytes "$pid")
    stopProcess "$pid"
    # glxgears' own count of its first five seconds, to check the watcher by.
    own=$(sed -n 's/.* = \([0-9.]*\) FPS$/\1/p' "$BENCH_DIR/glxgears.$run.out" | head -n 1)
    record "$run" glxgears fps "$fps" startup "$(calc "$first - $started")" peak_kb "$peak" \
        cpu_ms "$cpu" main_ms "$main" server_ms "$server" own_fps "${own:-0}"
}

# ---- the viewer -------------------------------------------------------------

# measureViewer RUN NAME EXECUTABLE IDLE(0/1)
measureViewer() {
    local run=$1 name=$2 executable=$3 idle=$4
    local after pid window dismissed first gone fps cpu main server peak readPause=""
    # The shipped build is dismissed as a user would, once the notice is
    # read; the unpaced one at once.
    [ "$idle" -eq 1 ] && readPause=$NOTICE_READ
    NOTICE_READ_SECONDS=$readPause startPastNotice "$name" "$BENCH_DIR/$name.$run.out" "$executable"
    after=$VIEWER_AFTER pid=$VIEWER_PID window=$VIEWER_WINDOW
    dismissed=$VIEWER_DISMISSED first=$VIEWER_FIRST gone=$VIEWER_GONE
    sleep "$WARM_UP_SECONDS"
    read -r fps cpu main server <<<"$(spinning "$window" "$pid")"
    peak=$(peakKilobytes "$pid")
    local figures=(fps "$fps" startup "$(calc "$first - $dismissed")" notice_gone "$(calc "$gone - $dismissed")"
        to_notice "$(calc "$VIEWER_NOTICE_MAPPED - $VIEWER_STARTED")"
        after_notice "$(calc "$first - $gone")"
        peak_kb "$peak" cpu_ms "$cpu" main_ms "$main" server_ms "$server")

    if [ "$idle" -eq 1 ]; then
        local side ticks0 ticks1 ns0 ns1 frames0 frames1
        # One pixel inside the window (at 0, 0, undecorated without a window
        # manager): press and release there stop the spinning.
        side=$(tail -n +$((after + 1)) "$WATCH_LOG" | awk -v id="$window" '$1 == "map" && $2 == id { print $3; exit }')
        xdotool mousemove $((side / 2)) $((side / 2)) mousedown 1 mouseup 1
        waitUntilStill "$window" "the viewer"
        frames0=$(frameCount "$window" | cut -d' ' -f1)
        ticks0=$(cpuTicks "$pid")
        ns0=$(runNanoseconds "$pid")
        sleep "$IDLE_SECONDS"
        ticks1=$(cpuTicks "$pid")
        ns1=$(runNanoseconds "$pid")
        frames1=$(frameCount "$window" | cut -d' ' -f1)
        figures+=(idle_ticks $((ticks1 - ticks0)) idle_us $(((ns1 - ns0) / 1000))
            idle_frames "$(calc "$frames1 - $frames0")")
    fi

    quitWithEscape 5
    figures+=(exit "$VIEWER_STATUS")
    record "$run" "$name" "${figures[@]}"
}

# ---- the runs ---------------------------------------------------------------

startXvfb "$SCREEN_WIDTH" "$SCREEN_HEIGHT"
startWatch "$WATCHER"
RENDERER=$(glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')
log "Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null) on $DISPLAY, ${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24, GLX renderer: ${RENDERER:-?}"

for run in $(seq "$RUNS"); do
    if [ $((run % 2)) -eq 1 ]; then
        order="glxgears viewer_unpaced viewer"
    else
        order="viewer viewer_unpaced glxgears"
    fi
    for program in $order; do
        case $program in
            glxgears) measureGears "$run" ;;
            viewer_unpaced) measureViewer "$run" viewer_unpaced "$UNPACED" 0 ;;
            viewer) measureViewer "$run" viewer "$VIEWER" 1 ;;
        esac
        log "run $run: $(grep "^$run $program " "$RESULTS" | cut -d' ' -f2-)"
    done
done

# ---- summary ----------------------------------------------------------------

gearsFps=$(medianOf values glxgears fps)
unpacedFps=$(medianOf values viewer_unpaced fps)
pacedFps=$(medianOf values viewer fps)
fpsRatio=$(medianOf ratios viewer_unpaced glxgears fps)
viewerCpu=$(medianOf values viewer_unpaced cpu_ms)
viewerMain=$(medianOf values viewer_unpaced main_ms)
viewerServer=$(medianOf values viewer_unpaced server_ms)
gearsCpu=$(medianOf values glxgears cpu_ms)
gearsMain=$(medianOf values glxgears main_ms)
gearsServer=$(medianOf values glxgears server_ms)
gearsOwnFps=$(medianOf values glxgears own_fps)
gearsStart=$(medianOf values glxgears startup)
viewerStart=$(medianOf values viewer startup)
unpacedStart=$(medianOf values viewer_unpaced startup)
noticeGone=$(medianOf values viewer notice_gone)
afterNotice=$(medianOf values viewer after_notice)
startRatio=$(medianOf ratios viewer glxgears startup)
atOnceRatio=$(medianOf ratios viewer_unpaced glxgears startup)
toNotice=$(medianOf values viewer to_notice)
toNoticeUnpaced=$(medianOf values viewer_unpaced to_notice)
gearsPeak=$(medianOf values glxgears peak_kb)
viewerPeak=$(medianOf values viewer peak_kb)
peakRatio=$(medianOf ratios viewer glxgears peak_kb)
idleTicksMax=$(worst values viewer idle_ticks)
idleUsMedian=$(medianOf values viewer idle_us)
idleFramesMax=$(worst values viewer idle_frames)
exits=$(awk '{ for (i = 3; i < NF; i += 2) if ($i == "exit") print $(i + 1) }' "$RESULTS" | sort | uniq -c |
    awk '{ printf "%s%s x %s", (NR > 1 ? ", " : ""), $1, $2 }')
tick=$(getconf CLK_TCK)

summary=$(
    echo "2. spinning, frames per second under Xvfb (median of $RUNS runs, ${MEASURE_SECONDS} s each):"
    echo "   viewer, pacing off: $(fmt %.1f "$unpacedFps")  glxgears 864x864: $(fmt %.1f "$gearsFps")  ratio $(fmt %.3f "$fpsRatio")  (shipped viewer, paced: $(fmt %.1f "$pacedFps"); glxgears' own count over its first 5 s: $(fmt %.1f "$gearsOwnFps"))"
    echo "   processor time per frame: viewer with pacing off $(fmt %.2f "$viewerCpu") ms (main thread $(fmt %.2f "$viewerMain"), llvmpipe's rasteriser threads $(fmt %.2f "$(calc "$viewerCpu - $viewerMain")"), Xvfb taking the image $(fmt %.2f "$viewerServer"));" \
        "glxgears $(fmt %.2f "$gearsCpu") ms (main $(fmt %.2f "$gearsMain"), rasteriser threads $(fmt %.2f "$(calc "$gearsCpu - $gearsMain")"), Xvfb $(fmt %.2f "$gearsServer"))"
    echo "3. start-up to the first presented frame under Xvfb (median of $RUNS):"
    echo "   viewer from the notice's dismissal ${NOTICE_READ} s after it came: $(fmt %.1f "$(calc "$viewerStart * 1000")") ms  glxgears from its start: $(fmt %.1f "$(calc "$gearsStart * 1000")") ms  ratio $(fmt %.2f "$startRatio")"
    echo "   dismissed at once (pacing off), the GL driver maybe still loading: $(fmt %.1f "$(calc "$unpacedStart * 1000")") ms  ratio $(fmt %.2f "$atOnceRatio")"
    echo "   viewer from its start to the notice on screen: $(fmt %.1f "$(calc "$toNotice * 1000")") ms (pacing off: $(fmt %.1f "$(calc "$toNoticeUnpaced * 1000")") ms)"
    echo "   the notice is gone $(fmt %.1f "$(calc "$noticeGone * 1000")") ms after the key is sent; from then to the first frame $(fmt %.1f "$(calc "$afterNotice * 1000")") ms"
    echo "4. peak memory, VmHWM (median of $RUNS):"
    echo "   viewer: $(fmt %.1f "$(calc "$viewerPeak / 1024")") MiB  glxgears: $(fmt %.1f "$(calc "$gearsPeak / 1024")") MiB  ratio $(fmt %.2f "$peakRatio")"
    echo "5. idle, stopped viewer over ${IDLE_SECONDS} s (worst of $RUNS):"
    echo "   utime+stime: $idleTicksMax ticks (1 tick = $(calc "1000 / $tick") ms)  scheduler run time: $(fmt %.2f "$(calc "$idleUsMedian / 1000")") ms (median)  frames: $idleFramesMax  $([ "$idleTicksMax" -eq 0 ] && echo PASS || echo FAIL)"
    echo "   exit statuses after Escape: $exits"
)
echo "$summary"
if [ -n "${BENCH_RESULTS:-}" ]; then
    echo "$summary" >>"$BENCH_RESULTS"
fi
[ "$idleTicksMax" -eq 0 ]
