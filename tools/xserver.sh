# Process and X-server helpers shared by the scripts that drive the real
# program under a private Xvfb: the end-to-end tests, the benchmarks and the
# screenshots. The sourcing script sets SCRATCH_DIR, a folder of its own that
# it removes when it ends.

log() { echo "[$(date +%T.%3N)] $*" >&2; }

fail() {
    log "FAIL: $*"
    exit 1
}

# True while the process exists and has not exited: an exited child stays a
# zombie until it is waited for, and kill -0 still reaches a zombie.
processRunning() {
    local pid=$1 state
    [ -r "/proc/$pid/stat" ] || return 1
    state=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# stopProcess PID: TERM, and KILL if it has not gone within 3 s.
stopProcess() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 30); do
        processRunning "$pid" || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# clockMicroseconds: the wall clock in microseconds, without a process.
clockMicroseconds() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# secondsToMicroseconds SECONDS: "3", "0.5" or "2.25" as microseconds.
secondsToMicroseconds() {
    local whole=${1%%.*} fraction=""
    [[ $1 == *.* ]] && fraction=${1#*.}
    fraction="${fraction}000000"
    echo $((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))
}

# waitFor SECONDS DESCRIPTION COMMAND...: runs COMMAND every 50 ms until it
# succeeds; fails when the deadline (SECONDS, fractions allowed, measured on
# the microsecond clock) passes first. Before each look it runs the command
# named by WAIT_GUARD, when set, with DESCRIPTION: a guard that fails at once
# when waiting can no longer succeed.
waitFor() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(($(clockMicroseconds) + $(secondsToMicroseconds "$seconds")))
    while :; do
        [ -z "${WAIT_GUARD:-}" ] || "$WAIT_GUARD" "$what"
        "$@" && return 0
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

# cpuTicks PID: user plus system time of the process and all its threads, in
# clock ticks (getconf CLK_TCK a second).
cpuTicks() {
    # The command name in field 2 may hold blanks; count from after its ')'.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# startXvfb WIDTH HEIGHT [DEPTH] [XVFB_OPTION...]: a private server on the
# first free display (XVFB_PID), which becomes DISPLAY for the rest of the
# script. Screen 0 has DEPTH bits (24 unless told); the options go to Xvfb as
# they are ("-screen 1 ...", "-extension GLX": a server without GLX).
startXvfb() {
    local width=$1 height=$2 depth=24
    shift 2
    case "${1:-}" in
    [0-9]*)
        depth=$1
        shift
        ;;
    esac
    : >"$SCRATCH_DIR/display"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x${depth}" -nolisten tcp -noreset "$@" \
        3>"$SCRATCH_DIR/display" >"$SCRATCH_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$(($(clockMicroseconds) + 10000000))
    until grep -q '^[0-9]' "$SCRATCH_DIR/display"; do
        processRunning "$XVFB_PID" || fail "Xvfb did not start: $(tail -n 3 "$SCRATCH_DIR/xvfb.log")"
        [ "$(clockMicroseconds)" -lt "$deadline" ] || fail "Xvfb did not report a display"
        sleep 0.05
    done
    DISPLAY=":$(head -n 1 "$SCRATCH_DIR/display")"
    export DISPLAY
    log "Xvfb $XVFB_PID on $DISPLAY at ${width}x${height}x${depth}${*:+ ($*)}"
}
