#!/bin/bash
# exit_status.sh VIEWER escape|close|closebox|sigint|sigterm [openbox]: each
# way of ending the program closes the window and deletes the rendering
# context first, and then exits as a user of a Linux desktop expects: status
# 0 after Escape or the close box, 130 after SIGINT and 143 after SIGTERM, as
# a shell tells a program ended by those signals. close sends
# WM_DELETE_WINDOW itself; closebox asks the window manager to close the
# window, as its close box does, which asks the program only where the
# window says it takes WM_DELETE_WINDOW, and otherwise kills its connection.
# build/viewer's GLX context is seen to go through the GL trace library
# where GL_TRACE_LIBRARY names it (the X11 runs; Wayland's EGL context and
# Wine's pass it by).
. "$(dirname "$0")/lib.sh"
how=$1 wm=${2:-}

startXvfb 1024 768
[ "$wm" = openbox ] && startOpenbox
settings=()
trace=""
if [ "$VIEWER_KIND" != wine ] && [ -n "${GL_TRACE_LIBRARY:-}" ]; then
    trace=$E2E_DIR/gl.trace
    settings=(LD_PRELOAD="$GL_TRACE_LIBRARY" VIEWER_GL_TRACE="$trace")
fi
# An asynchronous command of a shell ignores SIGINT; a terminal's program
# has it at its default.
[ "$how" = sigint ] && settings=(--default-signal=INT "${settings[@]}")
openViewer "${settings[@]}"

case $how in
    escape) pressKey "$MAIN_WIN" Escape ;;
    close) politeClose "$MAIN_WIN" ;;
    closebox) wmctrl -i -c "$MAIN_WIN" || fail "wmctrl could not ask to close the window" ;;
    sigint) kill -INT "$VIEWER_PID" ;;
    sigterm) kill -TERM "$VIEWER_PID" ;;
    *) fail "unknown way to end the program: $how" ;;
esac
case $how in
    sigint) status=130 ;;
    sigterm) status=143 ;;
    *) status=0 ;;
esac
expectExitStatus "$status"
# On X the window is gone with the program; a Wayland compositor's own
# list may show it a moment longer.
if [ "$VIEWER_KIND" = wine ] || [ -n "$trace" ]; then
    windowGone "$MAIN_WIN" || fail "the main window $MAIN_WIN is still shown"
fi
if [ -n "$trace" ]; then
    last=$(tail -n 1 "$trace")
    [ "$last" = destroy ] || fail "the rendering context was not deleted before the end (last GL call traced: '$last')"
fi
pass "$how ends the program with status $status, the window closed and the context deleted"
