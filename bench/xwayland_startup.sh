#!/bin/bash
# 3 under XWayland: start-up of the real program against glxgears under
# sway's XWayland, headless and without a GPU (the set-up in which many users
# meet the X11 build), the same figures as under Xvfb:
#   the viewer from the notice's dismissal (half a second after the notice
#   is on screen, as a reader's) to its first presented frame, against
#   glxgears' start to its first frame, and the viewer's start to its notice
#   on screen.
# sway will not run as root: when run by root, sway and every X client of the
# run (frame_watch, the programs, xdotool) run as the unprivileged user
# BENCH_USER (nobody), as sway's XWayland lets in only its own user. Every
# window floats, as the viewer's does (it has a fixed size), so glxgears
# keeps its 864 x 864 too. There is no keyboard for XTEST under XWayland
# (and xdotool's keys to a focused window go through XTEST): the notice is
# dismissed and the window closed with WM_DELETE_WINDOW, as by their close
# boxes, which the notice answers as it answers Return. Mesa's shader cache lives in a
# folder of the run's own, filled by one run of each program that is not
# counted, as it is filled for a user who has started them before.
#
#   xwayland_startup.sh VIEWER FRAME_WATCH CLOSE_WINDOW
#
# BENCH_RUNS (5) runs, each measuring both programs (the order reversed every
# other run); with BENCH_RESULTS set, appends the summary to that file too.
. "$(dirname "$0")/lib.sh"

VIEWER=${1:?usage: $0 VIEWER FRAME_WATCH CLOSE_WINDOW}
WATCHER=${2:?usage: $0 VIEWER FRAME_WATCH CLOSE_WINDOW}
CLOSER=${3:?usage: $0 VIEWER FRAME_WATCH CLOSE_WINDOW}
RUNS=${BENCH_RUNS:-5}
NOTICE_READ=${BENCH_NOTICE_READ_SECONDS:-0.5}
GEARS_SIDE=864
USER_ID=${BENCH_USER_ID:-65534}

report() {
    echo "$1"
    [ -z "${BENCH_RESULTS:-}" ] || echo "$1" >>"$BENCH_RESULTS"
}

for tool in sway Xwayland glxgears setpriv; do
    if ! command -v "$tool" >/dev/null; then
        report "3 under XWayland: skipped: $tool is missing (tools/setup.sh test installs it)"
        exit 1
    fi
done

# The run's own folders, reachable by the user the clients run as.
SWAY_DIR=$(mktemp -d -t viewer-bench-sway.XXXXXX)
chmod 755 "$SWAY_DIR"
mkdir -m 700 "$SWAY_DIR/runtime" "$SWAY_DIR/home"
mkdir -m 755 "$SWAY_DIR/out"
SWAY_PID=""
cleanupSway() {
    stopProcess "$SWAY_PID"
    rm -rf "$SWAY_DIR"
}
# lib.sh's trap ends the clients first; sway and its folders go after.
trap 'status=$?; cleanupSway; benchCleanup; exit $status' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

asUser=()
if [ "$(id -u)" -eq 0 ]; then
    chown "$USER_ID:$USER_ID" "$SWAY_DIR/runtime" "$SWAY_DIR/home" "$SWAY_DIR/out"
    asUser=(setpriv "--reuid=$USER_ID" "--regid=$USER_ID" --clear-groups)
fi
# runAsUser [NAME=VALUE...] COMMAND...: the command as the run's user, in
# sway's session, with nothing else of this script's environment.
runAsUser() {
    exec "${asUser[@]}" env -i PATH="$PATH" HOME="$SWAY_DIR/home" XDG_RUNTIME_DIR="$SWAY_DIR/runtime" \
        XDG_CACHE_HOME="$SWAY_DIR/home/cache" DISPLAY="${DISPLAY:-}" "$@"
}

cat >"$SWAY_DIR/config" <<EOF
xwayland enable
output HEADLESS-1 mode 1920x1080@60Hz
for_window [class=".*"] floating enable
exec sh -c 'echo "\$DISPLAY" > "$SWAY_DIR/out/display"'
EOF
(runAsUser WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$SWAY_DIR/config") \
    >"$SWAY_DIR/sway.log" 2>&1 &
SWAY_PID=$!
waitFor 20 "sway's XWayland" test -s "$SWAY_DIR/out/display"
DISPLAY=$(cat "$SWAY_DIR/out/display")
export DISPLAY
log "sway $(dpkg-query -W -f='${Version}' sway 2>/dev/null) with XWayland $(dpkg-query -W -f='${Version}' xwayland 2>/dev/null) on $DISPLAY, as user $USER_ID"

watcherAsUser() { runAsUser "$WATCHER"; }
startWatch watcherAsUser

# closeWindow WINDOW: WM_DELETE_WINDOW to the window.
closeWindow() { (runAsUser "$CLOSER" "$1") >/dev/null 2>&1; }

measureGears() {
    local run=$1 after started first window pid
    after=$(watchLines)
    started=$EPOCHREALTIME
    (runAsUser glxgears -geometry "${GEARS_SIDE}x${GEARS_SIDE}") >/dev/null 2>&1 &
    pid=$!
    STARTED_PIDS+=("$pid")
    waitFor 30 "glxgears' window" mapped glxgears "$after"
    window=$(mappedWindowNamed glxgears "$after")
    waitFor 30 "glxgears' first frame" hasWatchEvent first "$window" "$after"
    first=$(watchTime first "$window" "$after")
    stopProcess "$pid"
    record "$run" glxgears startup "$(calc "$first - $started")"
}

measureViewer() {
    local run=$1 after started notice mappedAt dismissed window first pid deadline
    after=$(watchLines)
    started=$EPOCHREALTIME
    (runAsUser "$VIEWER") >"$BENCH_DIR/viewer.$run.out" 2>&1 &
    pid=$!
    STARTED_PIDS+=("$pid")
    waitFor 30 "the notice" mapped "$NOTICE_CAPTION" "$after"
    notice=$(mappedWindowNamed "$NOTICE_CAPTION" "$after")
    mappedAt=$(mapTime "$notice" "$after")
    sleep "$NOTICE_READ"
    dismissed=$EPOCHREALTIME
    closeWindow "$notice"
    waitFor 30 "the viewer's window" mapped "$MAIN_TITLE" "$after"
    window=$(mappedWindowNamed "$MAIN_TITLE" "$after")
    waitFor 30 "the viewer's first frame" hasWatchEvent first "$window" "$after"
    first=$(watchTime first "$window" "$after")
    closeWindow "$window"
    deadline=$((SECONDS + 10))
    while processRunning "$pid" && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.05
    done
    stopProcess "$pid"
    record "$run" viewer startup "$(calc "$first - $dismissed")" to_notice "$(calc "$mappedAt - $started")"
}

# The runs that fill the shader cache count for nothing.
measureGears 0
measureViewer 0
: >"$RESULTS"
for run in $(seq "$RUNS"); do
    if [ $((run % 2)) -eq 1 ]; then
        measureGears "$run"
        measureViewer "$run"
    else
        measureViewer "$run"
        measureGears "$run"
    fi
    log "run $run: $(grep "^$run " "$RESULTS" | cut -d' ' -f2- | tr '\n' ' ')"
done

gearsStart=$(medianOf values glxgears startup)
viewerStart=$(medianOf values viewer startup)
toNotice=$(medianOf values viewer to_notice)
ratio=$(medianOf ratios viewer glxgears startup)
report "3 under sway's XWayland (headless, no GPU; median of $RUNS):"
report "   viewer from the notice's dismissal ${NOTICE_READ} s after it came: $(fmt %.1f "$(calc "$viewerStart * 1000")") ms  glxgears from its start: $(fmt %.1f "$(calc "$gearsStart * 1000")") ms  ratio $(fmt %.2f "$ratio")"
report "   viewer from its start to the notice on screen: $(fmt %.1f "$(calc "$toNotice * 1000")") ms"
