# Shared parts of the benchmark scripts, sourced by each:
#
#   . "$(dirname "$0")/lib.sh"
#
# A private Xvfb on a free display (-displayfd) and a scratch folder; the
# EXIT trap ends every process the script started, by its id, and removes the
# folder, on success and failure alike.

set -u

BENCH_DIR=$(mktemp -d -t viewer-bench.XXXXXX)
SCRATCH_DIR=$BENCH_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../tools/xserver.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../tools/viewer_texts.sh"
XVFB_PID=""
WATCH_PID=""
# Processes started by the script, ended by the trap if still running.
STARTED_PIDS=()

# ownChild PID: the process is still a child of this script. A child that
# has ended and been waited for leaves its id free, and on a busy machine
# another program soon has it: stopping that id would end a stranger.
ownChild() {
    local parent
    parent=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f2)
    [ "$parent" = "$$" ]
}

benchCleanup() {
    local status=$? pid
    for pid in "${STARTED_PIDS[@]}"; do
        ownChild "$pid" && stopProcess "$pid"
    done
    stopProcess "$WATCH_PID"
    stopProcess "$XVFB_PID"
    if [ "$status" -ne 0 ] && [ -s "$WATCH_LOG" ]; then
        log "frame_watch's log, last lines:"
        tail -n 15 "$WATCH_LOG" | sed 's/^/    /' >&2
    fi
    rm -rf "$BENCH_DIR"
    exit "$status"
}
trap benchCleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- frame_watch: frames presented, seen from the X server ----------------

WATCH_LOG="$BENCH_DIR/watch.log"

# startWatch WATCHER: runs the DAMAGE watcher on DISPLAY, logging to WATCH_LOG.
startWatch() {
    "$1" >"$WATCH_LOG" 2>"$BENCH_DIR/watch.stderr" &
    WATCH_PID=$!
    waitFor 10 "frame_watch to start" grep -q '^ready ' "$WATCH_LOG"
}

# mappedWindowNamed NAME [AFTER]: the id of the last window mapped with
# exactly that title (after the AFTER-th line of the log).
mappedWindowNamed() {
    local name=$1 after=${2:-0}
    tail -n +$((after + 1)) "$WATCH_LOG" | awk -v name="$name" '
        $1 == "map" { id = $2; line = $0; sub(/^map [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", line)
                      if (line == name) found = id }
        END { if (found == "") exit 1; print found }'
}

# mapTime WINDOW [AFTER]: when the window was mapped (after the AFTER-th
# line of the log).
mapTime() {
    tail -n +$((${2:-0} + 1)) "$WATCH_LOG" | awk -v id="$1" '$1 == "map" && $2 == id { print $5; found = 1; exit }
        END { if (!found) exit 1 }'
}

# watchTime EVENT WINDOW [AFTER]: the time of the window's first EVENT line
# (after the AFTER-th line of the log: window ids come back after a client
# has gone).
watchTime() {
    tail -n +$((${3:-0} + 1)) "$WATCH_LOG" | awk -v event="$1" -v id="$2" '
        $1 == event && $2 == id { print $3; found = 1; exit }
        END { if (!found) exit 1 }'
}

hasWatchEvent() { watchTime "$@" >/dev/null; }

# mapped NAME [AFTER]: whether a window of that title has been mapped.
mapped() { mappedWindowNamed "$1" "${2:-0}" >/dev/null; }

watchLines() { wc -l <"$WATCH_LOG"; }

# frameCount WINDOW: asks the watcher for its counts and prints the window's
# frames so far (window-fulls of damaged area) and the time of the count.
frameCount() {
    local window=$1 before
    before=$(grep -c "^count $window " "$WATCH_LOG")
    kill -USR1 "$WATCH_PID"
    waitFor 10 "frame_watch to count" countArrived "$window" "$before"
    grep "^count $window " "$WATCH_LOG" | tail -n 1 | awk '{ print $3, $5 }'
}
countArrived() { [ "$(grep -c "^count $1 " "$WATCH_LOG")" -gt "$2" ]; }

# waitUntilStill WINDOW WHO: until no frame of WINDOW arrives for half a
# second; fails, naming WHO, when it still draws after ten seconds.
waitUntilStill() {
    local window=$1 frames previous="" deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
        frames=$(frameCount "$window" | cut -d' ' -f1)
        [ "$frames" = "$previous" ] && return 0
        previous=$frames
        sleep 0.5
    done
    fail "$2 still draws after the click"
}

# ---- the viewer's run --------------------------------------------------------

# startPastNotice NAME OUTPUT COMMAND...: starts the viewer by COMMAND (its
# output in OUTPUT), dismisses the notice with Return, as a user does, and
# waits for the main window's first frame and for the notice to go. With
# NOTICE_READ_SECONDS set, the key comes that long after the notice is on
# screen, as a user's does once the notice is read; else at once. Sets
# VIEWER_PID, VIEWER_AFTER (the watcher's log lines before the start),
# VIEWER_NOTICE and VIEWER_WINDOW, and the times VIEWER_STARTED (before the
# exec), VIEWER_NOTICE_MAPPED (the notice on screen), VIEWER_DISMISSED (the
# key sent), VIEWER_FIRST (the first frame) and VIEWER_GONE (the notice
# unmapped). In the script itself, not a subshell: the process is the
# script's child.
startPastNotice() {
    local name=$1 output=$2 x y w h
    shift 2
    VIEWER_AFTER=$(watchLines)
    VIEWER_STARTED=$EPOCHREALTIME
    "$@" >"$output" 2>&1 &
    VIEWER_PID=$!
    STARTED_PIDS+=("$VIEWER_PID")
    waitFor 30 "the notice of $name" mapped "$NOTICE_CAPTION" "$VIEWER_AFTER"
    VIEWER_NOTICE=$(mappedWindowNamed "$NOTICE_CAPTION" "$VIEWER_AFTER")
    VIEWER_NOTICE_MAPPED=$(mapTime "$VIEWER_NOTICE" "$VIEWER_AFTER")
    [ -z "${NOTICE_READ_SECONDS:-}" ] || sleep "$NOTICE_READ_SECONDS"
    # Keys go where the pointer is: Wine takes them only there.
    read -r x y w h <<<"$(windowGeometry "$VIEWER_NOTICE")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    xdotool windowfocus "$VIEWER_NOTICE" 2>/dev/null
    VIEWER_DISMISSED=$EPOCHREALTIME
    xdotool key Return
    waitFor 30 "the window of $name" mapped "$MAIN_TITLE" "$VIEWER_AFTER"
    VIEWER_WINDOW=$(mappedWindowNamed "$MAIN_TITLE" "$VIEWER_AFTER")
    waitFor 30 "the first frame of $name" hasWatchEvent first "$VIEWER_WINDOW" "$VIEWER_AFTER"
    VIEWER_FIRST=$(watchTime first "$VIEWER_WINDOW" "$VIEWER_AFTER")
    waitFor 30 "the notice of $name to go" hasWatchEvent unmap "$VIEWER_NOTICE" "$VIEWER_AFTER"
    VIEWER_GONE=$(watchTime unmap "$VIEWER_NOTICE" "$VIEWER_AFTER")
}

# quitWithEscape SECONDS: Escape to VIEWER_WINDOW, then until VIEWER_PID has
# exited, for SECONDS at the most; VIEWER_STATUS is its exit status, or
# "timeout" when it had to be stopped.
quitWithEscape() {
    local deadline=$((SECONDS + $1))
    xdotool windowfocus "$VIEWER_WINDOW" 2>/dev/null
    xdotool key Escape
    while processRunning "$VIEWER_PID" && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.05
    done
    if processRunning "$VIEWER_PID"; then
        VIEWER_STATUS=timeout
        stopProcess "$VIEWER_PID"
    else
        wait "$VIEWER_PID"
        VIEWER_STATUS=$?
    fi
}

# ---- processes -------------------------------------------------------------

# runNanoseconds PID: time on a processor of all its threads, in ns, from the
# scheduler's statistics (a finer clock than the ticks).
runNanoseconds() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

# mainThreadNanoseconds PID: the same for the process's first thread alone.
mainThreadNanoseconds() {
    awk '{ print $1 }' "/proc/$1/task/$1/schedstat" 2>/dev/null || echo 0
}

# peakKilobytes PID: the peak resident set size (VmHWM).
peakKilobytes() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

# ---- results ----------------------------------------------------------------

# One line a run of a program: "RUN PROGRAM KEY VALUE KEY VALUE...".
RESULTS="$BENCH_DIR/results"
: >"$RESULTS"

# record RUN PROGRAM KEY VALUE...: one run's figures.
record() {
    local run=$1 program=$2
    shift 2
    echo "$run $program $*" >>"$RESULTS"
}

# values PROGRAM KEY: that figure of every run, one a line.
values() {
    awk -v program="$1" -v key="$2" '$2 == program { for (i = 3; i < NF; i += 2) if ($i == key) print $(i + 1) }' "$RESULTS"
}

# ratios PROGRAM_A PROGRAM_B KEY: A's figure over B's, run by run.
ratios() {
    awk -v a="$1" -v b="$2" -v key="$3" '
        { for (i = 3; i < NF; i += 2) if ($i == key) v[$1, $2] = $(i + 1); runs[$1] = 1 }
        END { for (r in runs) if ((r, a) in v && (r, b) in v && v[r, b] != 0) print v[r, a] / v[r, b] }' "$RESULTS"
}

# medianOf COMMAND...: the median of the numbers COMMAND prints (values, ratios).
# shellcheck disable=SC2046  # one number a word
medianOf() { median $("$@"); }

# worst COMMAND...: the largest of the numbers COMMAND prints.
worst() { "$@" | sort -g | tail -n 1; }

# ---- arithmetic ------------------------------------------------------------

# median VALUE...: the median of the numbers (mean of the middle two if even).
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR == 0) exit 1
              if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# calc EXPRESSION: floating-point arithmetic through awk.
calc() { awk "BEGIN { print $* }"; }

# fmt FORMAT VALUE: printf with a number computed elsewhere.
fmt() { awk -v f="$1" -v v="$2" 'BEGIN { printf f, v }'; }
