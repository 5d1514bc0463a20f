#!/bin/bash
# second_screen.sh VIEWER: with DISPLAY naming screen 1 of a server of two
# screens (1920x1080 and 1024x768), the notice, the window, its pixel format
# and the screen height all come from screen 1: a 614x614 window there that
# spins, and nothing of the program on screen 0.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080 24 -screen 1 1024x768x24
screen0=$DISPLAY.0
DISPLAY=$DISPLAY.1
log "DISPLAY=$DISPLAY"
openViewer
waitFor 5 "the 614x614 window at 0, 0" windowHasGeometry "$MAIN_WIN" "$(clientGeometryOf "0 0 614 614")"
expectSpinning 2
expectRunning
others=$(DISPLAY=$screen0 xwininfo -root -tree 2>/dev/null | grep -cF -e "\"$MAIN_TITLE\"" -e "\"$NOTICE_CAPTION\"")
[ "$others" -eq 0 ] || fail "$others window(s) of the program on screen 0"
geometry=$(windowGeometry "$MAIN_WIN")
pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "screen 1 of two: window '$geometry' (x y w h), nothing on screen 0"
