#!/bin/bash
# display_lost.sh VIEWER: the X server goes away under the program, while the
# notice is up and while the solid spins, and, with GL_TRACE_LIBRARY naming
# the tracing library, in the middle of the GL driver's set-up behind the
# notice, where the driver reads a reply that never came: the program ends
# with status 1 and one line of its own on stderr that names the display
# (Xlib's own two lines about a fatal IO error do not appear, and no write to
# the gone server ends it by SIGPIPE).
. "$(dirname "$0")/lib.sh"

phases="notice window"
[ "$VIEWER_KIND" != wine ] && [ -n "${GL_TRACE_LIBRARY:-}" ] && phases="$phases driver"
for when in $phases; do
    startXvfb 1024 768
    display=$DISPLAY
    case $when in
    notice)
        startViewer
        waitForNotice
        caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$VIEWER_PID/status")
        [ "$VIEWER_KIND" = wine ] || (((0x$caught >> 12) & 1)) ||
            fail "SIGPIPE is not caught: a write to the gone server would end the program by it"
        ;;
    window) openViewer ;;
    driver) startViewer LD_PRELOAD="$GL_TRACE_LIBRARY" VIEWER_GL_HANG_UP=1 ;;
    esac
    [ "$when" = driver ] || stopProcess "$XVFB_PID"
    expectExitStatus 1
    stopProcess "$XVFB_PID"
    XVFB_PID=""
    lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
    [ "$lines" -eq 1 ] || fail "$when: stderr holds $lines line(s), expected one: '$(viewerStderr)'"
    grep -qF "$(basename "$VIEWER"): lost the display $display: " "$E2E_DIR/viewer.stderr" ||
        fail "$when: the line does not name the program and the display $display: '$(viewerStderr)'"
    log "$when: '$(viewerStderr)'"
done
pass "the X server's end, during the notice, while spinning and under the GL driver: status 1 and one line"
