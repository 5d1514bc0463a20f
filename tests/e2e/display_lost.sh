#!/bin/bash
# display_lost.sh VIEWER: the X server goes away under the program, while the
# notice is up and while the solid spins, and, with GL_TRACE_LIBRARY naming
# the tracing library, in the middle of the GL driver's set-up behind the
# notice, where the driver reads a reply that never came: the program ends
# with status 1 and one line of its own on stderr that names the display
# (Xlib's own two lines about a fatal IO error do not appear).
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
