#!/bin/bash
# exit_status.sh VIEWER escape|close|sigterm [openbox]: each way of ending the
# program exits with status 0.
. "$(dirname "$0")/lib.sh"
how=$1 wm=${2:-}

startXvfb 1024 768
[ "$wm" = openbox ] && startOpenbox
openViewer

case $how in
    escape) pressKey "$MAIN_WIN" Escape ;;
    close) politeClose "$MAIN_WIN" ;;
    sigterm) kill -TERM "$VIEWER_PID" ;;
    *) fail "unknown way to end the program: $how" ;;
esac
expectExitStatus 0
pass "$how ends the program with status 0"
