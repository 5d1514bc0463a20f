#!/bin/bash
# display_lost.sh VIEWER [GL_TRACE_LIBRARY]: the X server goes away under the
# program, while the notice is up and while the solid spins: the program ends
# with status 1 and one line of its own on stderr that names the display
# (Xlib's own two lines about a fatal IO error do not appear), and no write
# to the gone server ends it by SIGPIPE. With the trace library, the GL
# driver (reading its configurations behind the notice) also faults on the
# reply that never came, as Mesa's does when the server goes while it waits:
# that is the server's end too, told the same way; the same fault while the
# server is still there stays a fault (SIGSEGV).
. "$(dirname "$0")/lib.sh"
TRACE_LIBRARY=${1:-}

# expectLostLine WHEN: status 1, and stderr is the one line naming the display.
expectLostLine() {
    expectExitStatus 1
    lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
    [ "$lines" -eq 1 ] || fail "$1: stderr holds $lines line(s), expected one: '$(viewerStderr)'"
    grep -qF "$(basename "$VIEWER"): lost the display $display: " "$E2E_DIR/viewer.stderr" ||
        fail "$1: the line does not name the program and the display $display: '$(viewerStderr)'"
    log "$1: '$(viewerStderr)'"
}

for when in notice window; do
    startXvfb 1024 768
    display=$DISPLAY
    if [ "$when" = notice ]; then
        startViewer
        waitForNotice
        ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$VIEWER_PID/status")
        (((0x$ignored >> 12) & 1)) || fail "SIGPIPE is not ignored: a write to the gone server would end the program"
    else
        openViewer
    fi
    stopProcess "$XVFB_PID"
    XVFB_PID=""
    expectLostLine "$when"
done

if [ -n "$TRACE_LIBRARY" ]; then
    for connection in lost alive; do
        startXvfb 1024 768
        display=$DISPLAY
        hold=$E2E_DIR/fault-$connection trace=$E2E_DIR/gl-$connection.trace
        : >"$trace"
        startViewer LD_PRELOAD="$TRACE_LIBRARY" VIEWER_GL_TRACE="$trace" VIEWER_GL_HOLD="$hold" \
            VIEWER_GL_FAULT="$connection"
        waitForNotice
        waitForViewer "$WAIT_SECONDS" "the driver to begin reading" grep -qx "configs asked" "$trace"
        touch "$hold"
        if [ "$connection" = lost ]; then
            expectLostLine "the driver's fault after the server's end"
        else
            expectExitStatus 139
            log "the driver's fault with the server there: SIGSEGV"
        fi
        stopProcess "$XVFB_PID"
        XVFB_PID=""
    done
fi
pass "the X server's end, during the notice, while spinning and under the driver: status 1 and one line"
