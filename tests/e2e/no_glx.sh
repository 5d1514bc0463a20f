#!/bin/bash
# On an X server without GLX no pixel format can be chosen: after the notice,
# the "Error" box comes, without the main window, and stays until it is
# dismissed; then the program exits with status 1.
. "$(dirname "$0")/lib.sh"

startXvfb 1024 768 -extension GLX
! xdpyinfo 2>/dev/null | grep -q '^ *GLX$' || fail "the server offers GLX"
startViewer
waitForNotice
pressKey "$NOTICE_WIN" Return
waitForErrorBox

for _ in $(seq 5); do
    expectRunning
    windowViewable "$ERROR_WIN" || fail "the box went away by itself"
    ! mainWindowShown || fail "the main window $MAIN_WIN is shown with the box"
    sleep 0.2
done

pressKey "$ERROR_WIN" Return
expectExitStatus 1
pass "no GLX: the '$ERROR_CAPTION' box, then status 1"
