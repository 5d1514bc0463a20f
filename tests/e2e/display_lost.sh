#!/bin/bash
# display_lost.sh VIEWER: the X server goes away under the program, while the
# notice is up and while the solid spins: the program ends with status 1 and
# one line of its own on stderr that names the display (Xlib's own two lines
# about a fatal IO error do not appear).
. "$(dirname "$0")/lib.sh"

for when in notice window; do
    startXvfb 1024 768
    display=$DISPLAY
    if [ "$when" = notice ]; then
        startViewer
        waitForNotice
    else
        openViewer
    fi
    stopProcess "$XVFB_PID"
    XVFB_PID=""
    expectExitStatus 1
    lines=$(awk 'END { print NR }' "$E2E_DIR/viewer.stderr")
    [ "$lines" -eq 1 ] || fail "$when: stderr holds $lines line(s), expected one: '$(viewerStderr)'"
    grep -qF "$(basename "$VIEWER"): lost the display $display: " "$E2E_DIR/viewer.stderr" ||
        fail "$when: the line does not name the program and the display $display: '$(viewerStderr)'"
    log "$when: '$(viewerStderr)'"
done
pass "the X server's end, during the notice and while spinning: status 1 and one line"
