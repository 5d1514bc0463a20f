#!/bin/bash
# A quick drag that ends past the window's right edge, in one xdotool call:
# the window (864 pixels wide at 0, 0, its client area 856 wide from x = 4)
# is crossed at x = 860, and the button comes up outside. The drag's last
# step survives the release, so the solid keeps spinning, rather than
# standing still while frames go on being drawn.
. "$(dirname "$0")/lib.sh"

startXvfb 1920 1080
openViewer
windowArea
waitForBackground "$BACKGROUND"
expected=$(clientGeometryOf "0 0 864 864")
[ "$WIN_X $WIN_Y $WIN_W $WIN_H" = "$expected" ] ||
    fail "the client area is '$WIN_X $WIN_Y $WIN_W $WIN_H'; expected '$expected'"

# Stopped first, so that only the drag can make it spin.
click "$WIN_CX" "$WIN_CY"
waitForStill

xdotool mousemove 700 400 mousedown 1 mousemove 800 420 mousemove 900 440 mouseup 1
expectSpinning 4

pressKey "$MAIN_WIN" Escape
expectExitStatus 0
pass "a quick drag released past the edge leaves the solid spinning"
