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

# waitFor SECONDS DESCRIPTION COMMAND...: runs COMMAND every 50 ms until it
# succeeds; fails when the deadline passes first.
waitFor() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

# startXvfb WIDTH HEIGHT [DEPTH [XVFB_ARGS...]]: a private server on the
# first free display (XVFB_PID), which becomes DISPLAY for the rest of the
# script. Screen 0 has DEPTH bits (24 unless told); further arguments go to
# Xvfb as they are (-screen 1 ..., -extension GLX).
startXvfb() {
    local width=$1 height=$2 depth=${3:-24}
    shift 2
    [ $# -gt 0 ] && shift
    : >"$SCRATCH_DIR/display"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x${depth}" "$@" -nolisten tcp -noreset \
        3>"$SCRATCH_DIR/display" >"$SCRATCH_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + 10))
    until grep -q '^[0-9]' "$SCRATCH_DIR/display"; do
        processRunning "$XVFB_PID" || fail "Xvfb did not start: $(tail -n 3 "$SCRATCH_DIR/xvfb.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb did not report a display"
        sleep 0.05
    done
    DISPLAY=":$(head -n 1 "$SCRATCH_DIR/display")"
    export DISPLAY
    log "Xvfb $XVFB_PID on $DISPLAY at ${width}x${height}x${depth} $*"
}
