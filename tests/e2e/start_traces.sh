#!/bin/bash
# start_traces.sh VIEWER_TRACED GL_TRACE_LIBRARY: the program's calls do not
# depend on when the GL driver is ready. viewer_traced writes every call the
# program makes into the layer and into OpenGL, with arguments and results,
# and the whole GL stream of its first frames. It runs twice: once with the
# notice dismissed while the driver's loading is held up (the trace
# library's glXGetFBConfigs waits for a file), and once dismissed after the
# loading is over. The two traces must be the same, call for call, from
# RegisterClassA through the first frames to the end after Escape.
. "$(dirname "$0")/lib.sh"
TRACE_LIBRARY=${1:?usage: $0 VIEWER_TRACED GL_TRACE_LIBRARY}

traced() { grep -qx "$2" "$1"; }

# clickOk: dismisses the notice with a click on its OK button. A key would
# leave its release to come to the main window or not, as the key's timing
# has it, and that would be a difference of the input, not of the program.
clickOk() {
    local button x y w h
    button=$(xwininfo -children -id "$NOTICE_WIN" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "OK".*/\1/p' | head -n 1)
    [ -n "$button" ] || fail "the notice has no OK button"
    read -r x y w h <<<"$(windowGeometry "$button")"
    click $((x + w / 2)) $((y + h / 2))
}
framesTraced() { [ "$(grep -c '^SwapBuffers(' "$1")" -ge 3 ]; }

# traceRun NAME early|late: one run; its calls in E2E_DIR/NAME.calls, with
# the number of frames drawn while the solid spun on taken out.
traceRun() {
    local name=$1 when=$2 calls=$E2E_DIR/$1.calls gl=$E2E_DIR/$1.gl hold=$E2E_DIR/$1.hold
    : >"$gl"
    startViewer LD_PRELOAD="$TRACE_LIBRARY" VIEWER_GL_TRACE="$gl" VIEWER_CALL_TRACE="$calls" \
        VIEWER_GL_HOLD="$hold"
    waitForNotice
    waitForViewer "$WAIT_SECONDS" "the driver to begin loading" traced "$gl" "configs asked"
    if [ "$when" = late ]; then
        touch "$hold"
        waitForViewer "$WAIT_SECONDS" "the driver to be loaded" traced "$gl" "configs read"
        clickOk
    else
        clickOk
        waitForViewer "$WAIT_SECONDS" "the notice to go" windowGone "$NOTICE_WIN"
        traced "$gl" "configs read" && fail "the loading ended though it was held"
        touch "$hold"
    fi
    waitForMainWindow
    waitForViewer "$WAIT_SECONDS" "three frames" framesTraced "$calls"
    pressKey "$MAIN_WIN" Escape
    expectExitStatus 0
    sed -i 's/^\.\.\. [0-9]* frames in all, [0-9]* calls not written$/... frames and calls not written/' "$calls"
    log "$name: $(wc -l <"$calls") calls written"
}

startXvfb 1920 1080
traceRun early early
traceRun late late
head -n 1 "$E2E_DIR/early.calls" | grep -q '^LoadIconA(' || fail "the trace does not start with the class's icon"
grep -q '^glBegin(' "$E2E_DIR/early.calls" || fail "the trace holds no GL stream"
diff -u "$E2E_DIR/late.calls" "$E2E_DIR/early.calls" >"$E2E_DIR/calls.diff" || {
    head -n 40 "$E2E_DIR/calls.diff" >&2
    fail "the calls differ between a notice dismissed after the driver loaded and one dismissed while it loaded"
}
pass "the same $(wc -l <"$E2E_DIR/early.calls") calls, GL stream included, whether the driver loaded before or after the notice"
