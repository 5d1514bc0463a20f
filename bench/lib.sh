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

benchCleanup() {
    local status=$? pid
    for pid in "${STARTED_PIDS[@]}"; do
        stopProcess "$pid"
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

# watchTime EVENT WINDOW [AFTER]: the time of the window's first EVENT line
# (after the AFTER-th line of the log: window ids come back after a client
# has gone).
watchTime() {
    tail -n +$((${3:-0} + 1)) "$WATCH_LOG" | awk -v event="$1" -v id="$2" '
        $1 == event && $2 == id { print $3; found = 1; exit }
        END { if (!found) exit 1 }'
}

hasWatchEvent() { watchTime "$@" >/dev/null; }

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
