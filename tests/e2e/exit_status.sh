#!/bin/bash
# exit_status.sh VIEWER escape|close|closebox|sigterm [openbox]: each way of
# ending the program exits with status 0. close sends WM_DELETE_WINDOW
# itself; closebox asks the window manager to close the window, as its close
# box does, which asks the program only where the window says it takes
# WM_DELETE_WINDOW, and otherwise kills its connection.
. "$(dirname "$0")/lib.sh"
how=$1 wm=${2:-}

startXvfb 1024 768
[ "$wm" = openbox ] && startOpenbox
openViewer

case $how in
    escape) pressKey "$MAIN_WIN" Escape ;;
    close) politeClose "$MAIN_WIN" ;;
    closebox) wmctrl -i -c "$MAIN_WIN" || fail "wmctrl could not ask to close the window" ;;
    sigterm) kill -TERM "$VIEWER_PID" ;;
    *) fail "unknown way to end the program: $how" ;;
esac
expectExitStatus 0
pass "$how ends the program with status 0"
